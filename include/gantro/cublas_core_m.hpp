// cuBLAS back end: the record that carries a library handle.
#pragma once

namespace gantro::cublas_core_m {

// An opaque, pointer-sized cuBLAS handle; null until a back end sets it.
struct cublashandle {
  void* handle = nullptr;
};

}  // namespace gantro::cublas_core_m
