# The page: built by Vite from ui/, then compiled into the program as a table of assets.

find_program(NPX npx REQUIRED)

# duvoro_page(OUT): sets OUT to the generated source file.
function(duvoro_page out)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/page)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/page_assets.cpp)
  set(ui ${PROJECT_SOURCE_DIR}/ui)
  set(icon ${PROJECT_SOURCE_DIR}/app/shell/resources/icons/128x128.png)
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${ui}/src/* ${ui}/art/* ${ui}/public/*)
  list(FILTER inputs EXCLUDE REGEX "\\.test\\.ts$")
  add_custom_command(
    OUTPUT ${source}
    COMMAND ${NPX} vite build ${ui} --outDir ${page} --emptyOutDir --logLevel warn
    COMMAND ${PYTHON} ${PROJECT_SOURCE_DIR}/cmake/embed_page.py ${page}
            ${ui}/security-policy.txt ${icon} ${source}
    DEPENDS ${inputs} ${ui}/index.html ${ui}/vite.config.ts ${ui}/security-policy.txt ${icon}
            ${PROJECT_SOURCE_DIR}/cmake/embed_page.py ${PROJECT_SOURCE_DIR}/package-lock.json
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Building the page"
    VERBATIM)
  set(${out} ${source} PARENT_SCOPE)
endfunction()
