# Compiler settings every target of ours shares: call nextcard_target(<target>).
set(NEXTCARD_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

if(NEXTCARD_SANITIZE)
  add_compile_options(${NEXTCARD_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()

function(nextcard_target target)
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Woverloaded-virtual)
  if(NEXTCARD_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
