# Warnings for every target of the project; -Werror in CI (QB_WERROR=ON).
add_compile_options(-Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)
if(QB_WERROR)
  add_compile_options(-Werror)
endif()
# Source paths in __FILE__ relative to the top of the tree, so that assertion
# lines and call-stack entries read "src/sys/core/MyString.cpp" on every machine.
add_compile_options("-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=")
