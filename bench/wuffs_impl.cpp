// Wuffs' implementation, its GIF and LZW modules only. A third-party file:
// compiled with its warnings off (bench/CMakeLists.txt), kept apart from our
// code, which is compiled with ours on.
#define WUFFS_IMPLEMENTATION
#define WUFFS_CONFIG__MODULES
#define WUFFS_CONFIG__MODULE__BASE
#define WUFFS_CONFIG__MODULE__GIF
#define WUFFS_CONFIG__MODULE__LZW
#include "wuffs-v0.3.c"
