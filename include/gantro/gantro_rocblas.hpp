// rocBLAS back end: the library-wide handle. Null at program start; the
// host-only configuration never sets it.
#pragma once

namespace gantro::gantro_rocblas {

// An opaque, pointer-sized rocBLAS handle.
extern void* handle;

}  // namespace gantro::gantro_rocblas
