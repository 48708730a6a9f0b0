# What the maker of the adapters fills in. The USB ids below are placeholders.

set(ORLO_DEFAULT_BASE_PIN "5286" CACHE STRING "PIN of the DECT base until the user sets one")
if(NOT ORLO_DEFAULT_BASE_PIN MATCHES "^[0-9][0-9][0-9][0-9]$")
    message(FATAL_ERROR "ORLO_DEFAULT_BASE_PIN must be four digits")
endif()

function(orlo_usb_id name default)
    set(ORLO_USB_${name} ${default} CACHE STRING "USB id, four hexadecimal digits")
    string(REPEAT "[0-9a-fA-F]" 4 pattern)
    if(NOT ORLO_USB_${name} MATCHES "^${pattern}$")
        message(FATAL_ERROR "ORLO_USB_${name} must be four hexadecimal digits")
    endif()
endfunction()

orlo_usb_id(ORVA_VENDOR fff1)
orlo_usb_id(BRASTONE_VENDOR fff2)
orlo_usb_id(HOLMBURY_VENDOR fff3)
orlo_usb_id(ORVA_DECT 0001)
orlo_usb_id(BR5210_FIRMWARE 0002)
orlo_usb_id(BR5211_FIRMWARE 0003)
orlo_usb_id(HB5211_FIRMWARE 0004)
orlo_usb_id(BR5210_BOOTLOADER 0005)
orlo_usb_id(BR5211_BOOTLOADER 0006)
orlo_usb_id(HB5211_BOOTLOADER 0007)

configure_file(${CMAKE_CURRENT_LIST_DIR}/product.h.in generated/product.h @ONLY)
include_directories(${PROJECT_BINARY_DIR}/generated)
