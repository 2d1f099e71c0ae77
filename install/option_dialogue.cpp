// The option dialogue: keep the recommended options or choose each from its
// menu, confirm, then prepare the destination path and the option text.
#include <cstring>

#include "install/install.h"

namespace install {

namespace {

void write(Install& in, const char* text) { machine::console_write(in.machine, text); }

// A "no" at the end asks all four questions again, not only the wrong one. The answers go straight
// into state.options, so show_options and warn_options already see the new values. A warning does
// not block: "y" accepts the options all the same.
void choose_options_until_confirmed(Install& in) {
    for (;;) {
        choose_port(in);
        choose_irq(in);
        choose_voices(in);
        choose_pitch(in);
        clear_screen(in);
        write(in, "\n\n\n\nSelected options are:\n");
        show_options(in);
        warn_options(in);
        write(in, "\n\n   Are options set correctly? [y/n]: ");
        if (ask_yes_no(in)) return;
    }
}

}  // namespace

void option_dialogue(Install& in) {
    int reply;
    do {
        // Input that is not a single digit comes back as -1, and digits such as 3 fail the test
        // too, so the menu is printed again until 1 or 2 is typed. With 1, the options already in
        // state.options stand untouched.
        reply = choose_proceed(in);
    } while (reply != 1 && reply != 2);
    if (reply == 2) choose_options_until_confirmed(in);

    // One trailing backslash is cut, so that "C:\QUAVOX\" becomes "C:\QUAVOX" and "C:\" becomes
    // "C:". As dest_dir is a view of dest_path, it is shortened too, in the second case to an
    // empty string. The test of n keeps an empty path from being indexed at -1.
    size_t n = std::strlen(in.state.dest_path);
    if (n > 0 && in.state.dest_path[n - 1] == '\\') in.state.dest_path[n - 1] = 0;
    // Must follow the choices, as it reads state.options: LPT2, IRQ5, 4 voices and no pitch shift
    // give "LPT2 IRQ5 VOICES4 NOPITCH" and a line end.
    fill_driver_options(in);
}

void show_options(Install& in) {
    const InstallOptions& o = in.state.options;
    machine::console_print(in.machine, "\n    Parallel port:    LPT%d", o.port);
    machine::console_print(in.machine, "\n    Interrupt:        IRQ%d", o.irq);
    machine::console_print(in.machine, "\n    Number of voices: %d", o.voices);
    machine::console_print(in.machine, "\n    Pitch shift:      %s\n", o.pitch);
}

// Hands the reply back unchecked; option_dialogue does the range check and the repeating.
int choose_proceed(Install& in) {
    write(in, "\n Do you want to:\n");
    write(in, "\n 1.  Proceed with the recommended parameters");
    write(in, "\n 2.  Select different parameters");
    write(in, "\n\n Please enter number [1,2]: ");
    return read_menu_choice(in);
}

void choose_port(Install& in) {
    for (;;) {
        clear_screen(in);
        write(in, "\n\n\n\n Please select the parallel printer port:\n");
        write(in, "\n 1.  LPT1");
        write(in, "\n 2.  LPT2");
        write(in, "\n 3.  LPT3");
        write(in, "\n\n Please enter number [1,2,3]: ");
        int reply = read_menu_choice(in);
        if (reply >= 1 && reply <= 3) {
            in.state.options.port = int16_t(reply);
            return;
        }
    }
}

void choose_irq(Install& in) {
    for (;;) {
        clear_screen(in);
        write(in, "\n\n\n\n Please select the IRQ desired:\n");
        write(in, "\n 1.  IRQ7");
        write(in, "\n 2.  IRQ5");
        write(in, "\n\n Please enter number [1,2]: ");
        int reply = read_menu_choice(in);
        if (reply == 1 || reply == 2) {
            // The menu number is not the IRQ number: 1 stands for IRQ7 and 2 for IRQ5.
            in.state.options.irq = reply == 1 ? 7 : 5;
            return;
        }
    }
}

void choose_voices(Install& in) {
    for (;;) {
        clear_screen(in);
        write(in, "\n\n\n\n Please enter the number of concurrent voices [1,2,3,4]: ");
        int reply = read_menu_choice(in);
        if (reply >= 1 && reply <= 4) {
            in.state.options.voices = int16_t(reply);
            return;
        }
    }
}

void choose_pitch(Install& in) {
    for (;;) {
        clear_screen(in);
        write(in, "\n\n\n\n Do you want to:\n");
        write(in, "\n 1.  Install QUAVOX with pitch shift enabled");
        write(in, "\n 2.  Install QUAVOX with pitch shift disabled");
        write(in, "\n\n Please enter number [1,2]: ");
        int reply = read_menu_choice(in);
        if (reply == 1 || reply == 2) {
            // Only these two texts may be stored: warn_options compares with "PITCH", and
            // fill_driver_options takes a first letter N to mean off.
            in.state.options.pitch = reply == 1 ? k_pitch_on : k_pitch_off;
            return;
        }
    }
}

// Stores nothing and does not repeat: the raw reply, -1 included, goes to the caller, who must
// check it. The menu numbers have to match k_load_config_sys, k_load_autoexec_bat and
// k_load_batch_file.
int choose_load_method(Install& in) {
    write(in, "\n\n\n\n Do you want to have the QUAVOX driver installed:\n");
    write(in, "\n 1.  At boot time - install will modify your CONFIG.SYS file");
    write(in, "\n 2.  At boot time - install will modify your AUTOEXEC.BAT file");
    write(in, "\n 3.  Manually, install will not modify any of your files.");
    write(in, "\n\n Please enter number [1,2,3]: ");
    return read_menu_choice(in);
}

}  // namespace install
