# The Windows build's libgcrypt (and the libgpg-error it needs) are DLLs that
# ship beside the program: linked in, they made the program larger than a
# package allows (its image must lie within 2 MiB of the program's file).
# Tarvik::gcrypt links their import libraries; TARVIK_RUNTIME_DLLS names the
# DLLs. Test programs run under Wine with their folder on the DLL path.
find_library(TARVIK_GCRYPT_IMPLIB NAMES libgcrypt.dll.a REQUIRED)
find_library(TARVIK_GPG_ERROR_IMPLIB NAMES libgpg-error.dll.a REQUIRED)
find_file(TARVIK_GCRYPT_DLL NAMES libgcrypt-20.dll PATH_SUFFIXES bin REQUIRED)
find_file(TARVIK_GPG_ERROR_DLL NAMES libgpg-error-0.dll PATH_SUFFIXES bin REQUIRED)

add_library(Tarvik::gpg-error SHARED IMPORTED)
set_target_properties(Tarvik::gpg-error PROPERTIES IMPORTED_LOCATION ${TARVIK_GPG_ERROR_DLL}
                                                   IMPORTED_IMPLIB ${TARVIK_GPG_ERROR_IMPLIB})
add_library(Tarvik::gcrypt SHARED IMPORTED)
set_target_properties(Tarvik::gcrypt PROPERTIES IMPORTED_LOCATION ${TARVIK_GCRYPT_DLL}
                                                IMPORTED_IMPLIB ${TARVIK_GCRYPT_IMPLIB}
                                                INTERFACE_LINK_LIBRARIES Tarvik::gpg-error)
set(TARVIK_RUNTIME_DLLS ${TARVIK_GCRYPT_DLL} ${TARVIK_GPG_ERROR_DLL})

get_filename_component(_dll_dir ${TARVIK_GCRYPT_DLL} DIRECTORY)
set(CMAKE_CROSSCOMPILING_EMULATOR env "WINEPATH=Z:${_dll_dir}" wine)
