# cmake -DSOURCE=file -DTARGET=file -P copy_if_missing.cmake: copies SOURCE
# to TARGET unless TARGET exists, so that a file the program has changed
# since is kept.
if(NOT EXISTS "${TARGET}")
  configure_file("${SOURCE}" "${TARGET}" COPYONLY)
endif()
