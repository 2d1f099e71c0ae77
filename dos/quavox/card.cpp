// The card's resident part: what its interrupt, the driver calls and the
// start at load do. No DOS call, no floating point, every wait bounded.
#include "dos/quavox/card.h"

#include "dos/quavox/card_rate.h"
#include "dos/quavox/ports.h"

namespace quavox {

namespace {

// DSP ports, from the card's base.
constexpr uint16_t k_mixer_index = 0x4;
constexpr uint16_t k_mixer_data = 0x5;
constexpr uint16_t k_dsp_reset = 0x6;
constexpr uint16_t k_dsp_read = 0xA;
constexpr uint16_t k_dsp_write = 0xC;
constexpr uint16_t k_dsp_read_status = 0xE;  // reading it acknowledges the 8-bit interrupt
constexpr uint16_t k_dsp_ack16 = 0xF;
constexpr uint8_t k_mixer_irq_status = 0x82;
constexpr uint8_t k_mixer_output = 0x0E;
constexpr uint8_t k_output_stereo = 0x02;
constexpr uint8_t k_output_no_filter = 0x20;
constexpr int k_dsp_tries = 0x4000;
constexpr int k_reset_delay_reads = 64;  // about 3 us

// DSP commands.
constexpr uint8_t k_dsp_time_constant = 0x40;
constexpr uint8_t k_dsp_rate = 0x41;
constexpr uint8_t k_dsp_block_size = 0x48;
constexpr uint8_t k_dsp_auto_8bit = 0x1C;
constexpr uint8_t k_dsp_auto_8bit_fast = 0x90;
constexpr uint8_t k_dsp4_16bit_auto = 0xB6;
constexpr uint8_t k_dsp4_8bit_auto = 0xC6;
constexpr uint8_t k_dsp4_mode_signed_stereo = 0x30;
constexpr uint8_t k_dsp4_mode_unsigned_stereo = 0x20;
constexpr uint8_t k_dsp_pause_8bit = 0xD0;
constexpr uint8_t k_dsp_speaker_on = 0xD1;
constexpr uint8_t k_dsp_pause_16bit = 0xD5;

// The PICs.
constexpr uint16_t k_pic1 = 0x20;
constexpr uint16_t k_pic2 = 0xA0;
constexpr uint8_t k_eoi = 0x20;
constexpr uint8_t k_read_in_service = 0x0B;

// The DMA controllers' ports per channel: address, count, page.
struct DmaPorts {
    uint16_t mask, clear, mode, address, count, page;
};
DmaPorts dma_ports(uint8_t channel) {
    static constexpr uint16_t k_address8[4] = {0x00, 0x02, 0x04, 0x06};
    static constexpr uint16_t k_page8[4] = {0x87, 0x83, 0x81, 0x82};
    static constexpr uint16_t k_address16[4] = {0xC0, 0xC4, 0xC8, 0xCC};
    static constexpr uint16_t k_page16[4] = {0x8F, 0x8B, 0x89, 0x8A};
    uint8_t c = channel & 3;
    if (channel < 4) return DmaPorts{0x0A, 0x0C, 0x0B, k_address8[c], uint16_t(k_address8[c] + 1), k_page8[c]};
    return DmaPorts{0xD4, 0xD8, 0xD6, k_address16[c], uint16_t(k_address16[c] + 2), k_page16[c]};
}

constexpr uint8_t k_dma_mask_on = 0x04;
constexpr uint8_t k_dma_single_auto_read = 0x58;  // single transfers, auto-initialised, memory to card

void dma_mask(uint8_t channel) { port_out(dma_ports(channel).mask, uint8_t(k_dma_mask_on | (channel & 3))); }

// The whole buffer, again and again.
void dma_program(uint8_t channel, uint32_t physical, uint32_t bytes) {
    DmaPorts p = dma_ports(channel);
    bool wide = channel >= 4;
    // A 16-bit channel counts words from a word address in its 128 KB page.
    uint32_t address = wide ? physical >> 1 : physical;
    uint32_t count = (wide ? bytes / 2 : bytes) - 1;
    uint8_t page = uint8_t(physical >> 16);
    if (wide) page = uint8_t(page & 0xFE);
    dma_mask(channel);
    port_out(p.clear, 0);
    port_out(p.mode, uint8_t(k_dma_single_auto_read | (channel & 3)));
    port_out(p.address, uint8_t(address));
    port_out(p.address, uint8_t(address >> 8));
    port_out(p.page, page);
    port_out(p.count, uint8_t(count));
    port_out(p.count, uint8_t(count >> 8));
    port_out(p.mask, uint8_t(channel & 3));
}

uint8_t mixer_read(uint16_t port, uint8_t reg) {
    port_out(uint16_t(port + k_mixer_index), reg);
    return port_in(uint16_t(port + k_mixer_data));
}

void mixer_write(uint16_t port, uint8_t reg, uint8_t value) {
    port_out(uint16_t(port + k_mixer_index), reg);
    port_out(uint16_t(port + k_mixer_data), value);
}

void dsp_write_word(uint16_t port, uint32_t v) {
    dsp_write(port, uint8_t(v));
    dsp_write(port, uint8_t(v >> 8));
}

uint32_t half_bytes(const Card& c) { return k_half_frames * card_frame_bytes(c); }

void fill_silence(Card& c) {
    uint8_t silence = c.kind == CardKind::dsp4_16bit ? 0 : 0x80;
    uint32_t bytes = 2 * half_bytes(c);
    for (uint32_t i = 0; i < bytes; ++i) c.buffer[i] = silence;
    c.silent_halves = 3;
}

void dsp_begin(const Card& c, const CardRate& rate) {
    uint16_t port = c.port;
    dsp_write(port, k_dsp_speaker_on);
    if (c.kind == CardKind::dsp3) {
        uint32_t samples = k_half_frames * 2;
        dsp_write(port, k_dsp_time_constant);
        dsp_write(port, rate.time_constant);
        dsp_write(port, k_dsp_block_size);
        dsp_write_word(port, samples - 1);
        dsp_write(port, rate.high_speed ? k_dsp_auto_8bit_fast : k_dsp_auto_8bit);
        return;
    }
    dsp_write(port, k_dsp_rate);
    dsp_write(port, uint8_t(rate.rate_hz >> 8));
    dsp_write(port, uint8_t(rate.rate_hz));
    bool wide = c.kind == CardKind::dsp4_16bit;
    dsp_write(port, wide ? k_dsp4_16bit_auto : k_dsp4_8bit_auto);
    dsp_write(port, wide ? k_dsp4_mode_signed_stereo : k_dsp4_mode_unsigned_stereo);
    // Samples of both channels in a half.
    dsp_write_word(port, k_half_frames * 2 - 1);
}

// The mixer's next frames into half h. A half that holds silence is not
// mixed again while nothing sounds.
void refill(Card& c, soundunit::UnitCore& unit, uint8_t h) {
    uint8_t bit = uint8_t(1 << h);
    if (unit.mixer.playing_mask() == 0 && (c.silent_halves & bit)) return;
    // Silent only when nothing sounded from its first frame on: a half in
    // which a sound ended holds its last frames.
    bool silent = unit.mixer.playing_mask() == 0;
    uint8_t* half = c.buffer + h * half_bytes(c);
    if (c.kind == CardKind::dsp4_16bit) {
        soundunit::unit_render(unit, reinterpret_cast<int16_t*>(half), int(k_half_frames));
    } else {
        soundunit::unit_render_8bit(unit, half, int(k_half_frames));
    }
    if (silent) c.silent_halves = uint8_t(c.silent_halves | bit);
    else c.silent_halves = uint8_t(c.silent_halves & ~bit);
}

// Which of the card's sources raised the interrupt: bit 0 8-bit, bit 1
// 16-bit; each one acknowledged. A DSP before 4 has no status: its
// interrupt is the 8-bit one.
uint8_t acknowledge(const Card& c) {
    uint8_t sources = 1;
    if (c.dsp_major >= 4) sources = uint8_t(mixer_read(c.port, k_mixer_irq_status) & 3);
    if (sources & 1) port_in(uint16_t(c.port + k_dsp_read_status));
    if (sources & 2) port_in(uint16_t(c.port + k_dsp_ack16));
    return sources;
}

bool in_service(uint8_t irq) {
    uint16_t pic = irq >= 8 ? k_pic2 : k_pic1;
    port_out(pic, k_read_in_service);
    return (port_in(pic) >> (irq & 7)) & 1;
}

// The IRQ asked for again while in service (the PIC's request register).
bool requested(uint8_t irq) {
    constexpr uint8_t k_read_requests = 0x0A;
    uint16_t pic = irq >= 8 ? k_pic2 : k_pic1;
    port_out(pic, k_read_requests);
    return (port_in(pic) >> (irq & 7)) & 1;
}

void end_of_interrupt(uint8_t irq) {
    if (irq >= 8) port_out(k_pic2, k_eoi);
    port_out(k_pic1, k_eoi);
}

}  // namespace

uint32_t card_frame_bytes(const Card& c) { return c.kind == CardKind::dsp4_16bit ? 4 : 2; }

int card_vector(const Card& c) { return c.irq < 8 ? 0x08 + c.irq : 0x70 + (c.irq - 8); }

bool dsp_write(uint16_t port, uint8_t value) {
    for (int i = 0; i < k_dsp_tries; ++i) {
        if ((port_in(uint16_t(port + k_dsp_write)) & 0x80) == 0) {
            port_out(uint16_t(port + k_dsp_write), value);
            return true;
        }
    }
    return false;
}

bool dsp_read(uint16_t port, uint8_t& value) {
    for (int i = 0; i < k_dsp_tries; ++i) {
        if (port_in(uint16_t(port + k_dsp_read_status)) & 0x80) {
            value = port_in(uint16_t(port + k_dsp_read));
            return true;
        }
    }
    return false;
}

bool dsp_reset(uint16_t port) {
    constexpr uint8_t k_ready = 0xAA;
    port_out(uint16_t(port + k_dsp_reset), 1);
    for (int i = 0; i < k_reset_delay_reads; ++i) port_in(uint16_t(port + k_dsp_reset));
    port_out(uint16_t(port + k_dsp_reset), 0);
    uint8_t v = 0;
    for (int i = 0; i < 8; ++i)
        if (dsp_read(port, v) && v == k_ready) return true;
    return false;
}

void card_start(Card& c, soundunit::UnitCore& unit, uint32_t asked_hz) {
    CardRate rate = c.kind == CardKind::dsp3 ? dsp3_stereo_rate(asked_hz) : dsp4_rate(asked_hz);
    c.asked_hz = asked_hz;
    c.rate_hz = rate.rate_hz;
    c.high_speed = rate.high_speed;
    unit.mixer.set_output_rate(rate.rate_hz);
    fill_silence(c);
    c.next_half = 0;
    c.behind = false;
    if (c.kind == CardKind::dsp3) {
        mixer_write(c.port, k_mixer_output, uint8_t(c.output_register_was | k_output_stereo | k_output_no_filter));
    }
    dma_program(c.dma, c.buffer_physical, 2 * half_bytes(c));
    dsp_begin(c, rate);
    c.running = true;
}

void card_halt(Card& c) {
    if (c.kind == CardKind::none) return;
    // DSP 3's high-speed mode takes no command but a reset.
    if (c.kind == CardKind::dsp3 && c.high_speed) dsp_reset(c.port);
    else dsp_write(c.port, c.kind == CardKind::dsp4_16bit ? k_dsp_pause_16bit : k_dsp_pause_8bit);
    dma_mask(c.dma);
    // An interrupt raised meanwhile is taken back.
    port_in(uint16_t(c.port + k_dsp_read_status));
    if (c.dsp_major >= 4) port_in(uint16_t(c.port + k_dsp_ack16));
    c.running = false;
}

void card_follow_timer(Card& c, soundunit::UnitCore& unit) {
    if (!c.running || unit.timer_rate_hz == c.asked_hz) return;
    card_halt(c);
    card_start(c, unit, unit.timer_rate_hz);
}

void card_interrupt(Card& c, soundunit::UnitCore& unit) {
    uint8_t sources = acknowledge(c);
    if (sources != 0 && c.running) {
        // Behind: the card asked again while the last half was mixed, and
        // mixing on would leave the PC no time at all. This half is
        // silence, time passing for the voices as if it had been heard.
        if (c.behind) {
            uint8_t* half = c.buffer + c.next_half * half_bytes(c);
            uint8_t silence = c.kind == CardKind::dsp4_16bit ? 0 : 0x80;
            for (uint32_t i = 0; i < half_bytes(c); ++i) half[i] = silence;
            c.silent_halves = uint8_t(c.silent_halves | (1 << c.next_half));
            soundunit::unit_advance(unit, k_half_frames);
            c.behind = false;
        } else {
            refill(c, unit, c.next_half);
            c.behind = requested(c.irq);
        }
        c.next_half ^= 1;
    }
    // A spurious IRQ 7 or 15 is not in service: it gets no end of interrupt.
    if (sources != 0 || in_service(c.irq)) end_of_interrupt(c.irq);
}

}  // namespace quavox
