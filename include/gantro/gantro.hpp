// The umbrella interface: every public module of the library.
#pragma once

#include "gantro/gantro_malloc.hpp"
#include "gantro/gantro_mapping.hpp"
#include "gantro/gantro_memcpy.hpp"
#include "gantro/gantro_memset.hpp"
#include "gantro/gantro_auxfunc.hpp"
#include "gantro/gantro_buffers.hpp"
#include "gantro/gantro_linalg.hpp"
#include "gantro/gantro_async.hpp"
