# Draws the embedded pictures under resources/images (`make images` runs it).
add_executable(qz-image-gen ${CMAKE_SOURCE_DIR}/scripts/image-generator/ImageGenerator.cpp)
target_link_libraries(qz-image-gen PRIVATE qz_juce_gui qz_warnings)
