# Warnings for our own code; third-party headers come through imported targets
# and so are system headers, without warnings. With KV_WERROR (on in CI) a warning
# fails the build.
option(KV_WERROR "Treat warnings in our own code as errors" OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-Wall -Wextra)
  if(KV_WERROR)
    add_compile_options(-Werror)
  endif()
endif()
