// The installer's one pass: start-up checks, introduction, destination,
// driver explanation, load method, options and driver set-up, the full
// system copy and the closing notes.
#include <cstring>

#include "install/install.h"

namespace install {

namespace {

void write(Install& in, const char* text) { machine::console_write(in.machine, text); }

}  // namespace

// Returns the exit code: 1 when memory for the copy buffer or the driver set-up failed, 0
// otherwise, also when the start from a hard disk is refused. The order matters: each step fills
// fields of the state that later ones read, and the start-up file is only staged until
// install_full_system puts it in place.
int run_install(Install& in) {
    // A start-up file still set aside would look missing to edit_startup_file, which would offer
    // to create a new one holding nothing but the load line.
    put_back_set_aside_startup_files(in);
    // Allocated once because copy_file carries every file through it, the driver files as well as
    // the full system.
    in.state.copy_buffer = static_cast<char*>(machine::malloc(in.machine, k_copy_buffer_bytes));
    if (!in.state.copy_buffer) {
        write(in, "\nERROR: not enough memory to run install\n");
        return 1;
    }
    // This also sets start_drive, which the batch file's name and every source path are built
    // from.
    if (refuse_hard_disk_start(in)) return 0;
    recommend_options(in);
    show_introduction(in);
    choose_destination(in);
    // QVOX.BAT's place is known from here on.
    char batch[k_batch_name_bytes];
    batch_file_name(in, batch, sizeof batch);
    put_back_set_aside_file(in, batch);
    explain_driver(in);
    choose_method(in);
    clear_screen(in);
    write(in, "\n\n\n\nThe recommended options for your computer are:\n");
    show_options(in);
    run_driver_setup(in);
    install_full_system(in);
    // Without the line that loads the driver nothing installed would run:
    // neither "complete" nor the notes on how to start it would be true.
    if (in.setup_failed) {
        // Does nothing when no file is staged, as after a failed placing, which has already
        // removed the temporary file.
        drop_staged_file(in);
        return 1;
    }
    show_closing_notes(in);
    return 0;
}

int refuse_hard_disk_start(Install& in) {
    // Only the current drive counts, not the one the program was loaded from.
    in.state.start_drive = int16_t(machine::dos_default_drive(in.machine));
    // Drives count from 0 for A:, so a start from B: gives 1.
    if (in.state.start_drive < k_first_hard_disk) return 0;
    write(in, "\n\nERROR: cannot install from hard disk . . .\n");
    write(in, "\n       (1) First insert disk in drive A:");
    write(in, "\n       (2) Type A: and press <ENTER>");
    write(in, "\n       (3) Type INSTALL and press <ENTER>\n");
    return 1;
}

void show_introduction(Install& in) {
    clear_screen(in);
    write(in, "\n                   QUAVOX STEREO SOFTWARE INSTALLATION\n");
    write(in, "\nThis program will optimize your system to run the Quavox Stereo software.");
    write(in, "\nYou will also be given the option of installing the software to your hard");
    write(in, "\ndrive.  730 Kbytes must be free on your hard disk to install the full system.");
    write(in, "\nPressing <CTRL> C at any time will abort the install program.\n");
    write(in, "\nAt the following prompt, select the drive and path you wish the software to");
    write(in, "\nto be installed to and press <ENTER>.  If you want to use the default drive");
    write(in, "\nand directory of C:\\QUAVOX, simply press <ENTER> without specifying a drive");
    write(in, "\nor path.\n");
    write(in, "\nNOTE:  Single and Dual disk drive users, type the letter designation of the");
    write(in, "\n       drive containing this install program (A: or B:).\n");
}

// Needs the destination already chosen, since the wording depends on whether it is a hard disk.
void explain_driver(Install& in) {
    clear_screen(in);
    write(in, "\nIn order to run application programs utilizing Quavox Stereo, the Quavox");
    write(in, "\ndriver must be resident in the computer memory.  ");
    if (is_hard_disk_destination(in)) {
        write(in, "This can be accomplished");
        write(in, "\nautomatically at the computer boot time, or manually prior to running the");
        write(in, "\napplication.  The driver can be loaded with several options in order to");
        write(in, "\nachieve the best performance.\n");
    } else {
        write(in, "This is accomplished by");
        write(in, "\nloading the driver prior to running the application.  A batch file will");
        write(in, "\nbe created that allows you to do this easily.  The driver can be loaded");
        write(in, "\nwith several options in order to achieve the best performance.\n");
    }
    write(in, "\nThe options are:\n");
    write(in, "\n  - Parallel printer port selection (This is where you physically attach");
    write(in, "\n    your Quavox Stereo unit).  The default selection is LPT1.  You may");
    write(in, "\n    choose ports LPT2 or LPT3 if they are available.\n");
    write(in, "\n  - IRQ (Interrupt Request setting).  This may vary from port to port.  Most");
    write(in, "\n    parallel printer ports are set to IRQ5 or IRQ7.  The default will be IRQ7.\n");
    write(in, "\n  - Number of voices playing concurrently.  Default for slower computers");
    write(in, "\n    (PC XT) is 2 voices.  Faster computers such as the PC AT 286 and 386 have");
    write(in, "\n    a default of 4 voices.\n");
    write(in, "\n  - Pitch shifting.  Select 'disable' for slower computers, 'enable' for");
    write(in, "\n    faster computers.\n");
    write(in, "\n\n  . . . press any key to continue");
    // Without this, a key typed ahead would dismiss the page before it could be read.
    flush_keyboard(in);
    machine::console_read_key(in.machine);
}

void choose_method(Install& in) {
    // A diskette has no start-up files of its own to change.
    if (!is_hard_disk_destination(in)) {
        in.load_method = k_load_batch_file;
        return;
    }
    int reply;
    do {
        clear_screen(in);
        // Kept as an int until the range test has passed; a reply outside 1 to 3 clears the screen
        // and asks again.
        reply = choose_load_method(in);
    } while (reply < 1 || reply > 3);
    in.load_method = int16_t(reply);
}

// Each branch stages at most one file, which is all stage_file accepts in a run.
void run_driver_setup(Install& in) {
    switch (in.load_method) {
    case k_load_config_sys:
        // The 1 selects CONFIG.SYS and a "device=" line for QUAVOX.SYS; the 0 below selects
        // AUTOEXEC.BAT and a command line for QUAVOX.COM.
        edit_startup_file(in, 1);
        break;
    case k_load_autoexec_bat:
        edit_startup_file(in, 0);
        break;
    default:
        write_batch_file(in);
        break;
    }
}

void install_full_system(Install& in) {
    // Starts at 1 so that a diskette destination, which is asked nothing, still gets the
    // "complete" message. Answering no on a hard disk drops that message, but the staged file is
    // placed all the same.
    int copied = 1;
    if (is_hard_disk_destination(in)) {
        write(in, "\n\nDo you wish to install the entire QUAVOX system? [y/n]: ");
        copied = ask_yes_no(in);
        if (copied && !enough_space_for_full_system(in)) {
            write(in, "\nERROR - Insufficient disk space for full system!");
            write(in, "\n        730 Kbytes are required\n");
            write(in, "\nInstallation aborted.\n");
            // The staged start-up file goes too, so the driver's load line is not added.
            fail_install(in);
        }
        if (copied) copy_distribution(in);
    }
    // Everything else is in place: now the start-up file may change.
    if (!in.setup_failed && !place_staged_file(in)) {
        // The path still stands in the record: placing clears only its flags.
        machine::console_print(in.machine, "\nERROR: cannot write file %s\n", in.staged.path);
        in.setup_failed = 1;
    }
    if (copied && !in.setup_failed) write(in, "\n\nInstallation complete.\n");
}

// Ends the program with code 1. A caller with a copy under way must end it first, as out_of_space
// does, because only the staged file is dropped here.
void fail_install(Install& in) {
    drop_staged_file(in);
    machine::exit_program(1);
}

int enough_space_for_full_system(Install& in) {
    machine::DiskFree space;
    // DOS counts drives from 1 here, with 0 for the current one: C: is 2 in dest_drive and 3 in
    // this call.
    if (!machine::dos_free_space(in.machine, in.state.dest_drive + 1, space)) return 0;
    // Widened to 64 bits before the last product, which can pass 32 bits on a large disk. With
    // 1000 free clusters of 4 sectors of 512 bytes, 4000 sectors give 2048000 bytes.
    int64_t free_bytes = int64_t(uint32_t(space.avail_clusters) * space.sectors_per_cluster) * space.bytes_per_sector;
    return free_bytes >= k_full_system_bytes;
}

void show_closing_notes(Install& in) {
    // Another method than the batch file changed a start-up file, which DOS reads only when it
    // boots.
    if (in.load_method != k_load_batch_file) {
        write(in, "Reboot your computer before running the Quavox utilities.\n");
        return;
    }
    write(in, "\nPLEASE NOTE:\n");
    write(in, "\nBefore running the Quavox utilities, always type:");
    write(in, "\n   QVOX");
    if (!is_hard_disk_destination(in)) {
        write(in, "\nfound on Quavox disk one\n");
        return;
    }
    char* path = in.state.dest_path;
    // A bare "C:" would name the drive's current directory, not its root. dest_dir points into
    // this same buffer and changes with it, so this waits until the copies are over.
    if (std::strlen(path) == 2) std::strcat(path, "\\");
    machine::console_print(in.machine, "\nfrom within the %s directory\n", path);
}

}  // namespace install
