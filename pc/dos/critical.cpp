// Critical errors: a drive whose host folder is missing has no disk in it,
// and a read-only drive is a write-protected disk. DOS asks the handler of
// interrupt 24h what to do, as the real one does.
#include <string>

#include "machine/console.h"
#include "pc/dos/state.h"
#include "pc/machine.h"

namespace pc {

namespace {

// 0 is ignore: on a disk error it makes the call fail, as fail does.
constexpr int k_answer_retry = 1;
constexpr int k_answer_abort = 2;
constexpr int k_answer_fail = 3;

constexpr uint16_t k_code_write_protect = 0;
constexpr uint16_t k_code_not_ready = 2;

constexpr int k_delay_step_ms = 20;

// AH: bit 0 a write, bits 1-2 the area (directory), bits 3-5 fail, retry
// and ignore allowed; bit 7 clear: an error on a disk.
uint8_t error_type(bool write) { return uint8_t((write ? 0x01 : 0x00) | (2 << 1) | 0x38); }

int ask_handler(machine::Machine& m, int drive, bool write, uint16_t code) {
    machine::Regs regs;
    regs.set_ah(error_type(write));
    regs.set_al(uint8_t(drive));
    regs.di = code;
    // A vector that leads nowhere cannot answer: the call fails.
    if (!m.interrupts().has_handler(m.interrupts().get_vector(0x24))) return k_answer_fail;
    m.interrupts().raise(0x24, regs);
    return regs.al();
}

bool disk_present(const Drive& d) {
    return d.storage->present();
}

}  // namespace

void drive_call(Dos::State& s, int drive) {
    s.machine.frontend().dos_call();
    if (drive >= 0 && drive < k_drive_count) {
        const Drive& d = s.drives[size_t(drive)];
        // In short steps, so that a stop asked for meanwhile is not kept waiting.
        for (int left = d.mounted ? d.config.delay_ms : 0; left > 0 && !s.machine.frontend().stopping();) {
            int step = left < k_delay_step_ms ? left : k_delay_step_ms;
            s.machine.time().pass_ms(uint64_t(step));
            left -= step;
        }
    }
    if (int key = s.machine.frontend().take_stop()) s.machine.console().raise_break(key);
}

int check_disk(Dos::State& s, int drive, bool write) {
    drive_call(s, drive);
    if (drive < 0 || drive >= k_drive_count || !s.drives[size_t(drive)].mounted) return machine::k_err_invalid_drive;
    for (;;) {
        const Drive& d = s.drives[size_t(drive)];
        if (!d.mounted) return machine::k_err_invalid_drive;  // the handler may have taken it away
        uint16_t code;
        int error;
        if (!disk_present(d)) {
            code = k_code_not_ready;
            error = machine::k_err_not_ready;
        } else if (write && d.config.read_only) {
            code = k_code_write_protect;
            error = machine::k_err_write_protect;
        } else {
            return 0;
        }
        int answer = ask_handler(s.machine, drive, write, code);
        if (answer == k_answer_retry) continue;
        if (answer == k_answer_abort) machine::exit_program(1);
        return error;
    }
}

void Dos::install_default_critical_error_handler() {
    machine::Machine& m = state_->machine;
    machine::FarPtr handler = m.interrupts().add_handler([&m](machine::Regs& regs) {
        std::string what = regs.di == k_code_write_protect ? "Write protect error " : "Not ready ";
        what += (regs.ah() & 0x01) ? "writing" : "reading";
        std::string text = "\r\n" + what + " drive " + char('A' + (regs.al() & 0x1F)) + "\r\n";
        for (char c : text) m.console().write_char(c);
        for (;;) {
            for (char c : std::string("Abort, Retry, Fail?")) m.console().write_char(c);
            int key = machine::console_read_key(m);
            if (m.console().input_ended()) {
                // Nobody is left to answer: failing the call is the only way on.
                regs.set_al(uint8_t(k_answer_fail));
                return;
            }
            char lower = char(key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key);
            int answer = lower == 'a' ? k_answer_abort : lower == 'r' ? k_answer_retry : lower == 'f' ? k_answer_fail : -1;
            if (answer < 0) {
                m.console().write_char('\r');
                m.console().write_char('\n');
                continue;
            }
            m.console().write_char(char(key));
            m.console().write_char('\r');
            m.console().write_char('\n');
            regs.set_al(uint8_t(answer));
            return;
        }
    });
    m.interrupts().set_vector(0x24, handler);
}

}  // namespace pc
