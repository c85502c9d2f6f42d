// cuBLAS back end: the library-wide handle. Null at program start; the
// host-only configuration never sets it.
#pragma once

namespace gantro::gantro_cublas {

// An opaque, pointer-sized cuBLAS handle.
extern void* cublas_handle;

}  // namespace gantro::gantro_cublas
