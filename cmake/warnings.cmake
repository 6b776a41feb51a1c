# The warnings of every build of the engine and the tools: the desktop and
# Windows build, the browser build and the fuzz targets.
#
# -Wswitch-enum: a switch over an enum names every value, a default beside
# them or not, so that a new result or kind is met wherever one is handled.
add_compile_options(-Wall -Wextra -Wpedantic -Wswitch-enum)
