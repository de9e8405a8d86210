// The kernels at the baseline level (the build compiles this file with its -m flags).
#define RIGFORGE_ISA_SPACE baseline
#define RIGFORGE_ISA_NAME "baseline"
#define RIGFORGE_ISA_EIGEN rigforge_isa_baseline_Eigen
#include "IsaKernels.inc"
