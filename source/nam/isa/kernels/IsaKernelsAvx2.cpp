// The kernels at the avx2 level (the build compiles this file with its -m flags).
#define RIGFORGE_ISA_SPACE avx2
#define RIGFORGE_ISA_NAME "avx2"
#define RIGFORGE_ISA_EIGEN rigforge_isa_avx2_Eigen
#include "IsaKernels.inc"
