#include "soundunit/sound_unit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "soundunit/core/layout.h"
#include "soundunit/unit_impl.h"

namespace soundunit {

namespace {

constexpr uint8_t k_iret = 0xCF;
// Where the unit sits when DOS has no block for it: the low memory below
// the arena, where a driver loaded at boot would lie.
constexpr uint16_t k_fallback_segment = 0x0700;

}  // namespace

SoundUnit::Impl::Impl(machine::Machine& m, const UnitOptions& o)
    : machine(m),
      options(o),
      memory(m.memory()),
      core(memory, o.voices),
      lock(!o.holds_host_output ? std::string() : o.lock_dir.empty() ? o.state_dir : o.lock_dir),
      keeper(o.state_dir) {
    install();
}

SoundUnit::Impl::~Impl() {
    lock.stop_trying();  // its thread writes into the block that goes below
    // A level written in place since is kept too; one that only came from
    // the load options is not.
    int level = unit_status8(core, k_status_level);
    if (level != level_given) keeper.keep(level);
    machine.interrupts().remove_handler(entry);
    if (machine::same_address(machine.interrupts().get_vector(k_unit_interrupt), entry))
        machine.interrupts().set_vector(k_unit_interrupt, previous_vector);
    // Unloaded, the unit leaves no signature for a client to find.
    machine.memory().fill(machine::linear(entry), 0, size_t(k_block_paragraphs) * 16);
    if (block_segment != 0) machine.blocks().release(block_segment);
}

void SoundUnit::Impl::install() {
    // Resident, as if loaded at boot, whoever is running when the unit loads.
    block_segment = machine.blocks().allocate(k_block_paragraphs, pc::k_resident_owner);
    entry = machine::FarPtr{block_segment != 0 ? block_segment : k_fallback_segment, 0};

    machine.memory().fill(machine::linear(entry), 0, size_t(k_block_paragraphs) * 16);
    level_given = start_level(options, keeper.load());
    unit_load(core, entry, options, level_given);
    // The code at E + 46 is the machine's own: the handler is reached there.
    machine.memory().write8(machine::far_add(entry, k_entry_code), k_iret);
    bool held = lock.try_acquire();
    refresh_engaged();

    note_error(trace.open(options.trace_file));
    previous_vector = machine.interrupts().get_vector(k_unit_interrupt);
    machine.interrupts().add_handler_at(entry, [this](machine::Regs& regs) { handle(regs); });
    machine.interrupts().set_vector(k_unit_interrupt, entry);
    if (!held) lock.acquire_when_free([this] { output_freed(); });
}

bool SoundUnit::Impl::refresh_engaged() {
    bool engaged = options.engaged || !lock.held();
    bool changed = (unit_status8(core, k_status_engaged) != 0) != engaged;
    unit_set_engaged(core, engaged);
    return changed;
}

void SoundUnit::Impl::output_freed() {
    std::function<void()> notify;
    {
        std::lock_guard<std::mutex> guard(mutex);
        // With options.engaged set, the flag stays 1 even though the lock is now held, and nobody
        // is notified.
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
    if (!open) return;
    if (hand_off_listener) hand_off_listener();
    open();
}

// An empty string leaves the earlier error standing, while a new error replaces it. It locks the
// mutex itself, so it must not be called with the mutex held.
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
        uint8_t before = out ? unit_render(core, out, frames) : unit_advance(core, uint32_t(frames));
        if (before != 0 && core.mixer.playing_mask() == 0) notify = listener;
    }
    // Outside the lock: the listener may well call back into the unit.
    if (notify) notify();
}

SoundUnit::SoundUnit(machine::Machine& machine, const UnitOptions& options)
    : impl_(std::make_unique<Impl>(machine, options)) {}

SoundUnit::~SoundUnit() = default;

void SoundUnit::render(int16_t* out, int frames) { impl_->render(out, frames); }

void SoundUnit::advance(int frames) { impl_->render(nullptr, frames); }

uint64_t SoundUnit::frames_until_change(uint64_t most) const {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    const Mixer& mixer = impl_->core.mixer;
    uint64_t soonest = most;
    for (int i = 0; i < mixer.voice_count(); ++i) {
        const Voice& v = mixer.voice(i);
        if (!v.sounding) continue;
        if (v.placeholder) {
            if (v.passes_left != k_repeat_forever) return 0;
            continue;
        }
        if (v.passes_left == k_repeat_forever || v.step == 0) continue;
        // In 32.32 source frames: what is left of this pass and the passes after it.
        const uint64_t end = uint64_t(v.extent.frames) << 32;
        uint64_t left = end > v.position ? end - v.position : 0;
        uint64_t passes = uint64_t(v.passes_left > 1 ? v.passes_left - 1 : 0);
        if (passes > 0 && end > (UINT64_MAX - left) / passes) continue;  // later than anyone waits
        left += passes * end;
        soonest = std::min(soonest, (left + v.step - 1) / v.step);
    }
    return soonest;
}

void SoundUnit::set_status_listener(std::function<void()> listener) {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    impl_->listener = std::move(listener);
}

bool SoundUnit::idle() const {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    return impl_->core.mixer.playing_mask() == 0;
}

void SoundUnit::set_sound_listener(std::function<void()> listener) {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    impl_->sound_listener = std::move(listener);
}

void SoundUnit::set_call_listener(std::function<void()> listener) {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    impl_->call_listener = std::move(listener);
}

void SoundUnit::set_hand_off_listener(std::function<void()> listener) {
    impl_->hand_off_listener = std::move(listener);
}

void SoundUnit::before_hand_off() {
    if (impl_->hand_off_listener) impl_->hand_off_listener();
}

machine::FarPtr SoundUnit::entry_point() const { return impl_->entry; }

std::string SoundUnit::last_error() const {
    std::string error;
    {
        std::lock_guard<std::mutex> guard(impl_->mutex);
        error = impl_->error;
    }
    // The unit's own error comes first, and the keeper is asked only when there is none, after the
    // mutex has been released.
    return error.empty() ? impl_->keeper.error() : error;
}

void SoundUnit::flush_state() { impl_->keeper.flush(); }

bool SoundUnit::trace_failed() const { return impl_->trace_failed; }

}  // namespace soundunit
