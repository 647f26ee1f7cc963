# Our own targets build warning-free; third-party code is not compiled here.
function(luckydraw_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Werror)
endfunction()

# Fixtures and helper tools the tests reach by absolute path.
set(LUCKYDRAW_FIXTURES ${CMAKE_SOURCE_DIR}/tests/fixtures)
