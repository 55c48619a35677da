# Writes the header that tells the program its version, at every build:
# the project version and, when the sources are a git checkout, the commit
# they were built from ("-dirty" when files differ from it). A source tarball
# made by `git archive` carries its commit in GitCommit.txt instead; any
# other copy of the sources reports the project version alone.
#
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -DVERSION=... -P WriteVersion.cmake
set(commit "")
if(EXISTS "${SOURCE_DIR}/.git")
  find_package(Git QUIET)
  if(Git_FOUND)
    execute_process(
      # No optional locks: a git command of the user running meanwhile is not disturbed.
      COMMAND "${GIT_EXECUTABLE}" --no-optional-locks -C "${SOURCE_DIR}" describe --tags --always
              --dirty --abbrev=10
      OUTPUT_VARIABLE described
      RESULT_VARIABLE status
      OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_QUIET)
    if(status EQUAL 0)
      set(commit "${described}")
    endif()
  endif()
endif()
if(commit STREQUAL "" AND EXISTS "${SOURCE_DIR}/cmake/GitCommit.txt")
  file(STRINGS "${SOURCE_DIR}/cmake/GitCommit.txt" archived LIMIT_COUNT 1)
  # Unexpanded when the file comes from a checkout rather than an archive.
  if(NOT archived MATCHES "^\\$Format" AND archived MATCHES "^[0-9a-f]+$")
    set(commit "${archived}")
  endif()
endif()
# Only what a version text may hold goes into the C string.
string(REGEX REPLACE "[^A-Za-z0-9._+-]" "" commit "${commit}")

set(text "// Generated at build time from the project version and the git commit.
#pragma once
#define QV_VERSION_NUMBER \"${VERSION}\"
#define QV_VERSION_COMMIT \"${commit}\"
")
# Rewritten only when it changes, so an unchanged commit rebuilds nothing.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
else()
  set(old "")
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
