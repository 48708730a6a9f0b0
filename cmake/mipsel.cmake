# Little-endian MIPS32, with the libraries that scripts/mips-sysroot has unpacked.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(CMAKE_C_COMPILER mipsel-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER mipsel-linux-gnu-g++)

get_filename_component(CMAKE_SYSROOT ${CMAKE_CURRENT_LIST_DIR}/../build/mips-sysroot ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The procedure descriptors serve only a debugger, yet strip keeps them. With a single "unique"
# symbol the module could never be unloaded.
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections -Wa,-mno-pdr -fno-gnu-unique")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-Wl,--gc-sections")

# The processor has no 64-bit atomic operations.
set(CMAKE_CXX_STANDARD_LIBRARIES "-Wl,--as-needed -latomic")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-mipsel -L ${CMAKE_SYSROOT})
