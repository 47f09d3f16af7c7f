# The product program, built beside a test build for the tests that must run
# what users get: the flavour is chosen when a build is configured, so the
# product comes from a build of its own, configured by the product's preset
# (`release`, or `windows` when cross-compiling) in the folder `product` of
# this build and brought up to date with it. Sets TOVIK_PRODUCT_PROGRAM to
# the program's path and makes the target tovik_product.
include(ExternalProject)

if(WIN32)
  set(product_preset windows)
else()
  set(product_preset release)
endif()
set(product_dir ${CMAKE_BINARY_DIR}/product)
set(TOVIK_PRODUCT_PROGRAM ${product_dir}/src/lib/tovik${CMAKE_EXECUTABLE_SUFFIX})

ExternalProject_Add(tovik_product
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${product_dir}
  CONFIGURE_COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${product_dir} --preset ${product_preset}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${product_dir} --target tovik
  # Its own build decides what is out of date.
  BUILD_ALWAYS TRUE
  BUILD_BYPRODUCTS ${TOVIK_PRODUCT_PROGRAM}
  INSTALL_COMMAND "")
ExternalProject_Add_StepDependencies(tovik_product configure ${PROJECT_SOURCE_DIR}/CMakePresets.json)
# Both builds check the page's npm packages in the one source folder: this
# build's check comes first, so the two never install at once.
add_dependencies(tovik_product tovik_page_files)
