/*
 * Sets the volume once from the command line: the argument is parsed, checked against the 0 to 15
 * range, and its table value is sent to the driver.
 */
#include "volume/volume.h"

namespace volume {

int16_t read_level(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    int negative = 0;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Unsigned 16-bit arithmetic wraps as the 16-bit conversion does, and
    // keeps a long run of digits free of overflow.
    uint16_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = uint16_t(value * 10u + uint16_t(*p - '0'));
    // For "-3", 0 - 3 gives 65533, which converts to -3 and fails the caller's range check.
    if (negative) value = uint16_t(0u - value);
    return int16_t(value);
}

int run_command_line(Volume& v, const char* argument) {
    v.current_volume = read_level(argument);
    // Keeps the table index below in range; text without digits reads as 0 and passes.
    if (v.current_volume < 0 || v.current_volume > k_max_volume) {
        machine::console_write(v.machine, "\nERROR - Invalid volume setting");
        machine::console_write(v.machine, "\n        (volume must be 0 - 15)\n");
        return 0;
    }
    uint8_t level = uint8_t(driver::VolumeTable[v.current_volume]);
    // Output is switched here just when no other program has it, so that program's output stays
    // on.
    if (!v.driver_engaged) driver::driver_call(v.machine, driver::k_fn_enable_output, 1, 0, 0);
    driver::driver_call(v.machine, driver::k_fn_set_level, level, 0, 0);
    if (!v.driver_engaged) driver::driver_call(v.machine, driver::k_fn_enable_output, 0, 0, 0);
    return 0;
}

}  // namespace volume
