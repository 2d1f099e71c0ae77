#include "soundunit/sound_unit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "soundunit/layout.h"
#include "soundunit/timer.h"
#include "soundunit/unit_impl.h"

namespace soundunit {

namespace {

constexpr uint8_t k_jump_short = 0xEB;
constexpr uint8_t k_iret = 0xCF;
// Where the unit sits when DOS has no block for it: the low memory below
// the arena, where a driver loaded at boot would lie.
constexpr uint16_t k_fallback_segment = 0x0700;
constexpr uint32_t k_start_rate_hz = 8000;
constexpr int k_default_level = k_max_level;

int start_level(const UnitOptions& o, int kept) {
    if (o.level >= 0) return std::min(o.level, 255);
    return kept >= 0 ? kept : k_default_level;
}

}  // namespace

SoundUnit::Impl::Impl(machine::Machine& m, const UnitOptions& o)
    : machine(m),
      options(o),
      mixer(m.memory, o.voices),
      lock(o.holds_host_output ? o.state_dir : std::string()),
      keeper(o.state_dir) {
    install();
}

SoundUnit::Impl::~Impl() {
    lock.stop_trying();  // its thread writes into the block that goes below
    // A level written in place since is kept too; one that only came from
    // the load options is not.
    int level = status8(k_status_level);
    if (level != level_given) keeper.keep(level);
    machine.interrupts.remove_handler(entry);
    if (machine::same_address(machine.interrupts.get_vector(k_unit_interrupt), entry))
        machine.interrupts.set_vector(k_unit_interrupt, previous_vector);
    // Unloaded, the unit leaves no signature for a client to find.
    machine.memory.fill(machine::linear(entry), 0, size_t(k_block_paragraphs) * 16);
    if (block_segment != 0) machine.blocks.release(block_segment);
}

void SoundUnit::Impl::install() {
    // Resident, as if loaded at boot, whoever is running when the unit loads.
    int owner = machine.blocks.owner();
    machine.blocks.set_owner(0);
    block_segment = machine.blocks.allocate(k_block_paragraphs);
    machine.blocks.set_owner(owner);
    entry = machine::FarPtr{block_segment != 0 ? block_segment : k_fallback_segment, 0};
    status = machine::far_add(entry, k_entry_status);

    pc::Memory& mem = machine.memory;
    mem.fill(machine::linear(entry), 0, size_t(k_block_paragraphs) * 16);
    mem.write8(entry, k_jump_short);
    mem.write8(machine::far_add(entry, 1), uint8_t(k_entry_code - 2));
    mem.write_block(machine::linear(machine::far_add(entry, k_entry_signature)), k_unit_signature, k_signature_bytes);
    // The load options as the driver's command line gave them, then the
    // interrupt it answers on and the highest level it takes.
    const int values[6] = {options.port, options.irq, mixer.voice_count(), options.pitch ? 1 : 0,
                           k_unit_interrupt, k_max_level};
    for (uint16_t i = 0; i < 6; ++i)
        mem.write16(machine::far_add(entry, uint16_t(k_entry_values + 2 * i)), uint16_t(values[i]));
    mem.write8(machine::far_add(entry, k_entry_code), k_iret);

    int kept_level = keeper.load();
    auto factor = uint8_t(std::clamp(options.rate_factor, 0, 255));
    level_given = start_level(options, kept_level);
    set_status8(k_status_level, uint8_t(level_given));
    set_status8(k_status_rate_factor, factor);
    set_status16(k_status_rate, uint16_t(k_start_rate_hz));
    set_status8(k_status_timer_value, timer_for_rate(k_start_rate_hz, factor));
    timer_rate_hz = k_start_rate_hz;
    bool held = lock.try_acquire();
    refresh_engaged();
    if (options.playing) mixer.start_placeholder();
    publish_playing();

    note_error(trace.open(options.trace_file));
    previous_vector = machine.interrupts.get_vector(k_unit_interrupt);
    machine.interrupts.add_handler_at(entry, [this](machine::Regs& regs) { handle(regs); });
    machine.interrupts.set_vector(k_unit_interrupt, entry);
    if (!held) lock.acquire_when_free([this] { output_freed(); });
}

uint8_t SoundUnit::Impl::status8(uint16_t offset) const {
    return machine.memory.read8(machine::far_add(status, offset));
}

void SoundUnit::Impl::set_status8(uint16_t offset, uint8_t value) {
    machine.memory.write8(machine::far_add(status, offset), value);
}

uint16_t SoundUnit::Impl::status16(uint16_t offset) const {
    return machine.memory.read16(machine::far_add(status, offset));
}

void SoundUnit::Impl::set_status16(uint16_t offset, uint16_t value) {
    machine.memory.write16(machine::far_add(status, offset), value);
}

void SoundUnit::Impl::publish_playing() { set_status8(k_status_playing, mixer.playing_mask()); }

bool SoundUnit::Impl::refresh_engaged() {
    bool engaged = options.engaged || !lock.held();
    bool changed = (status8(k_status_engaged) != 0) != engaged;
    set_status8(k_status_engaged, engaged ? 1 : 0);
    return changed;
}

void SoundUnit::Impl::output_freed() {
    std::function<void()> notify;
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (refresh_engaged()) notify = listener;
    }
    if (notify) notify();
}

void SoundUnit::Impl::sound_needed() {
    std::function<void()> open;
    {
        std::lock_guard<std::mutex> guard(mutex);
        open = std::move(sound_listener);
        sound_listener = nullptr;
    }
    // Outside the lock: opening a device starts a thread that renders.
    if (open) open();
}

void SoundUnit::Impl::note_error(const std::string& e) {
    if (e.empty()) return;
    std::lock_guard<std::mutex> guard(mutex);
    error = e;
}

void SoundUnit::Impl::render(int16_t* out, int frames) {
    if (frames <= 0) return;
    std::function<void()> notify;
    {
        std::lock_guard<std::mutex> guard(mutex);
        uint8_t before = mixer.playing_mask();
        mixer.render(out, frames, status8(k_status_level));
        uint8_t after = mixer.playing_mask();
        if (after != before) publish_playing();
        if (before != 0 && after == 0) notify = listener;
    }
    // Outside the lock: the listener may well call back into the unit.
    if (notify) notify();
}

SoundUnit::SoundUnit(machine::Machine& machine, const UnitOptions& options)
    : impl_(std::make_unique<Impl>(machine, options)) {}

SoundUnit::~SoundUnit() = default;

void SoundUnit::render(int16_t* out, int frames) { impl_->render(out, frames); }

void SoundUnit::advance(int frames) {
    if (frames <= 0) return;
    std::vector<int16_t> scratch(size_t(std::min(frames, 4096)) * 2);
    while (frames > 0) {
        int n = std::min(frames, 4096);
        impl_->render(scratch.data(), n);
        frames -= n;
    }
}

void SoundUnit::set_status_listener(std::function<void()> listener) {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    impl_->listener = std::move(listener);
}

bool SoundUnit::idle() const {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    return impl_->mixer.playing_mask() == 0;
}

void SoundUnit::set_sound_listener(std::function<void()> listener) {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    impl_->sound_listener = std::move(listener);
}

void SoundUnit::set_call_listener(std::function<void()> listener) {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    impl_->call_listener = std::move(listener);
}

machine::FarPtr SoundUnit::entry_point() const { return impl_->entry; }

std::string SoundUnit::last_error() const {
    std::string error;
    {
        std::lock_guard<std::mutex> guard(impl_->mutex);
        error = impl_->error;
    }
    return error.empty() ? impl_->keeper.error() : error;
}

void SoundUnit::flush_state() { impl_->keeper.flush(); }

bool SoundUnit::trace_failed() const { return impl_->trace_failed; }

}  // namespace soundunit
