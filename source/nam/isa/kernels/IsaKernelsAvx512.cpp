// The kernels at the avx512 level (the build compiles this file with its -m flags).
// GCC 12 reports the deliberately undefined upper lanes inside its own AVX-512 min and max
// intrinsics (which Eigen's tanh uses) as maybe uninitialised.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define RIGFORGE_ISA_SPACE avx512
#define RIGFORGE_ISA_NAME "avx512"
#define RIGFORGE_ISA_EIGEN rigforge_isa_avx512_Eigen
#include "IsaKernels.inc"
