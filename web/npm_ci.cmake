# cmake -DNPM=… -P npm_ci.cmake, run in web/: installs the page's npm
# packages with npm ci unless node_modules holds what package-lock.json
# names (its stamp is a copy of the lock file it was installed from, as
# scripts/install-deps.sh leaves it). A build folder of every preset runs it,
# so an installation that is already right costs only the comparison.
set(stamp node_modules/.tovik-lock)
file(READ package-lock.json wanted)
set(installed "")
if(EXISTS ${stamp})
  file(READ ${stamp} installed)
endif()
if(NOT wanted STREQUAL installed)
  execute_process(COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "npm ci failed in web/")
  endif()
  file(COPY_FILE package-lock.json ${stamp})
elseif(package-lock.json IS_NEWER_THAN ${stamp} OR package.json IS_NEWER_THAN ${stamp})
  # The right packages, from an older checkout of the same lock file.
  file(TOUCH ${stamp})
endif()
