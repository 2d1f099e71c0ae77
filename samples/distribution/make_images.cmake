# The demo diskettes as 1.44 MB diskette images, LABEL.IMG from the folder
# LABEL of the distribution: FAT12, the volume label the installer's list
# asks for, the files as plain 8.3 names. A diskette whose files do not fit
# fails the build.
# Run as: cmake -DDISTRIBUTION_DIR=... -DOUT_DIR=... -DMFORMAT=... -DMCOPY=... -P make_images.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var DISTRIBUTION_DIR OUT_DIR MFORMAT MCOPY)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_images.cmake needs -D${var}=...")
  endif()
endforeach()

# No long-name entries beside the 8.3 ones, and no complaint about the
# geometry of an image file.
set(ENV{MTOOLS_NO_VFAT} 1)
set(ENV{MTOOLS_SKIP_CHECK} 1)

file(REMOVE_RECURSE "${OUT_DIR}")
file(MAKE_DIRECTORY "${OUT_DIR}")
file(GLOB disks LIST_DIRECTORIES true RELATIVE "${DISTRIBUTION_DIR}" "${DISTRIBUTION_DIR}/*")
list(SORT disks)
set(number 0)
foreach(label IN LISTS disks)
  if(NOT IS_DIRECTORY "${DISTRIBUTION_DIR}/${label}")
    continue()
  endif()
  math(EXPR number "${number} + 1")
  set(image "${OUT_DIR}/${label}.IMG")
  # A fixed serial number per diskette, so that the same files give the same image.
  math(EXPR serial "0x51560000 + ${number}" OUTPUT_FORMAT HEXADECIMAL)
  string(REPLACE "0x" "" serial "${serial}")
  execute_process(COMMAND "${MFORMAT}" -i "${image}" -C -f 1440 -v "${label}" -N "${serial}" ::
                  COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB files RELATIVE "${DISTRIBUTION_DIR}/${label}" "${DISTRIBUTION_DIR}/${label}/*")
  list(SORT files)
  execute_process(COMMAND "${MCOPY}" -i "${image}" -s -m -Q ${files} ::/
                  WORKING_DIRECTORY "${DISTRIBUTION_DIR}/${label}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
if(number EQUAL 0)
  message(FATAL_ERROR "no diskette folders in ${DISTRIBUTION_DIR}")
endif()
