# Our own code: all warnings, and each one an error. Warning flags only: the
# native builds (the demo tune's writer, the fuzz build) use it too.
add_library(tralmo_warnings INTERFACE)
target_compile_options(tralmo_warnings INTERFACE -Wall -Wextra -Werror)
