# Makes the page's site (run by fire_web_site with cmake -P):
#   -DPAGE=<this folder> -DIDENTITY=<the program's page, icons (PNG), manifest, HOSTING.txt>
#   -DFOLDER=<the site>
#   -DPROGRAM=<the program's module (.js), its .wasm beside it> -DVERSION=<x.y.z>
# The files that never change for a build go under <version>-<hash>/, the hash
# taken over their contents, so that a cache (the browser's, a server's, the
# service worker's) never pairs a script with another build's module. The
# files at the top keep their names: a host serves them fresh.
get_filename_component(program_dir ${PROGRAM} DIRECTORY)
get_filename_component(program_name ${PROGRAM} NAME_WE)
set(built ${PROGRAM} ${program_dir}/${program_name}.wasm ${PAGE}/fire-page.js ${PAGE}/fire.css
    ${IDENTITY}/index.html.in ${PAGE}/sw.js.in ${IDENTITY}/manifest.webmanifest)
set(sums "")
foreach(file IN LISTS built)
  file(SHA256 ${file} sum)
  string(APPEND sums ${sum})
endforeach()
string(SHA256 hash "${sums}")
string(SUBSTRING ${hash} 0 12 hash)
set(FIRE_BUILD ${VERSION}-${hash})
set(FIRE_PROGRAM ${program_name})

file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER}/${FIRE_BUILD})
file(COPY ${PROGRAM} ${program_dir}/${program_name}.wasm ${PAGE}/fire.css DESTINATION ${FOLDER}/${FIRE_BUILD})
configure_file(${PAGE}/fire-page.js ${FOLDER}/${FIRE_BUILD}/fire-page.js @ONLY)
file(GLOB icons RELATIVE ${IDENTITY} ${IDENTITY}/*.png)
foreach(icon IN LISTS icons)
  file(COPY ${IDENTITY}/${icon} DESTINATION ${FOLDER})
endforeach()
file(COPY ${IDENTITY}/manifest.webmanifest ${IDENTITY}/HOSTING.txt DESTINATION ${FOLDER})

# What the service worker keeps for offline use: the page and everything it loads.
set(offline "./" manifest.webmanifest ${icons})
foreach(file fire-page.js fire.css ${program_name}.js ${program_name}.wasm)
  list(APPEND offline ${FIRE_BUILD}/${file})
endforeach()
list(TRANSFORM offline PREPEND "  \"")
list(TRANSFORM offline APPEND "\",")
list(JOIN offline "\n" FIRE_OFFLINE_FILES)
configure_file(${IDENTITY}/index.html.in ${FOLDER}/index.html @ONLY)
configure_file(${PAGE}/sw.js.in ${FOLDER}/sw.js @ONLY)
