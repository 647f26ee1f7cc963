# Copies SOURCE to TARGET when TARGET is absent; an existing file is never overwritten. An empty
# file counts as absent: it holds no data, and is what an earlier build that had no blank
# database yet may have left behind.
set(target_size 0)
if(EXISTS "${TARGET}")
  file(SIZE "${TARGET}" target_size)
endif()
if(NOT EXISTS "${TARGET}" OR target_size EQUAL 0)
  file(COPY_FILE "${SOURCE}" "${TARGET}")
endif()
