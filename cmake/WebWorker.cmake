# cmake -DFILE_LIST=<file> -DWORKER=<sw.js> -DOUTPUT=<site>/sw.js -P WebWorker.cmake
# Writes the site's worker: the names of the site's files (FILE_LIST holds
# their paths, one a line) with each one's SHA-256, and a build name made
# from their contents and the worker's, in front of the worker itself. Any
# change to a file makes a new build name, and with it a worker the browser
# takes as new.
file(STRINGS ${FILE_LIST} files)
file(READ ${WORKER} body)
set(contents "${body}")
set(names "")
foreach(file IN LISTS files)
  get_filename_component(name ${file} NAME)
  file(SHA256 ${file} sum)
  string(APPEND contents "${name} ${sum}\n")
  string(APPEND names "  '${name}': '${sum}',\n")
  # The site's own address is its page.
  if(name STREQUAL "index.html")
    string(APPEND names "  './': '${sum}',\n")
  endif()
endforeach()
string(SHA256 build "${contents}")
string(SUBSTRING ${build} 0 16 build)
file(WRITE ${OUTPUT} "const Build = '${build}';\nconst Files = {\n${names}};\n\n${body}")
