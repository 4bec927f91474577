# Headers are included by their path from the source root ("bank/loader.h"). Putting the
# source root itself on the include path would let any target include any layer, so each
# folder gets an include root of its own in the build tree that holds a link to that folder
# alone. A library exposes its root to its users; an include of a layer a target does not
# link then fails to compile.
#   vemsa_headers(<target> PUBLIC|PRIVATE <folder>)
function(vemsa_headers target scope folder)
    set(root ${PROJECT_BINARY_DIR}/include/${folder})
    if(NOT IS_SYMLINK ${root}/${folder})
        file(MAKE_DIRECTORY ${root})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
    target_include_directories(${target} ${scope} ${root})
endfunction()
