#include <cstdio>

#include "listen/listen.h"

namespace listen {

namespace {

constexpr size_t k_read_buffer_bytes = 16384;
constexpr int k_marker_col = 4;
constexpr const char* k_marker_on = "PLAYING->";
constexpr const char* k_marker_off = "         ";
constexpr uint8_t k_mono_after_stereo = 64;
constexpr uint32_t k_paragraph_bytes = 16;
constexpr uint32_t k_max_paragraphs = 0xFFFF;

// The timer count for a rate: the unit's clock has a fast and a slow range,
// each with its own tick count and offset, and products of rate and factor
// above k_slow_range_top are in the fast one.
constexpr int32_t k_slow_range_top = 16447;
constexpr double k_fast_ticks = 625000.0;
constexpr double k_fast_offset = 5.0;
constexpr double k_slow_ticks = 208333.33;
constexpr double k_slow_offset = 19.33;

void send(Listen& l, int function, int al, int bl) {
    driver::driver_call(l.machine, function, uint8_t(al), uint8_t(bl), 0);
}

void report(Listen& l, int code, const char* name = nullptr) {
    l.error_shown = int16_t(show_status(l, code, name));
}

void report_open_failure(Listen& l, const char* path) {
    if (l.critical_error) {
        report(l, l.critical_error);
        return;
    }
    report(l, k_code_cannot_open, file_name_of(path));
}

// The block holds at least the header, so that filling in data, length and
// frames never writes past it, even for a file shorter than its header.
uint32_t image_bytes(long file_bytes) {
    uint32_t even = (uint32_t(file_bytes) + 1) & ~1u;
    return even > uint32_t(driver::k_sound_header_bytes) ? even : uint32_t(driver::k_sound_header_bytes);
}

// A segment of a zero-filled DOS block for the file, or 0 when DOS cannot
// give one (an empty file, or one larger than the free memory).
uint16_t allocate_image(Listen& l, long file_bytes, uint32_t& capacity) {
    if (file_bytes <= 0) return 0;
    if (uint64_t(file_bytes) > uint64_t(k_max_paragraphs) * k_paragraph_bytes) return 0;
    capacity = image_bytes(file_bytes);
    uint32_t paragraphs = (capacity + k_paragraph_bytes - 1) / k_paragraph_bytes;
    if (paragraphs > k_max_paragraphs) return 0;
    uint16_t segment = machine::dos_allocate_memory(l.machine, uint16_t(paragraphs));
    if (segment == 0) return 0;
    machine::far_fill(l.machine, machine::FarPtr{segment, 0}, 0, paragraphs * k_paragraph_bytes);
    return segment;
}

// Copies the file behind the block's start through the buffer; each piece
// goes to a far address of its own, so the copy runs past 64 KB. Gives the
// bytes read.
int32_t read_into_image(Listen& l, machine::Stream* file, uint8_t* buffer, uint16_t segment, uint32_t capacity) {
    uint32_t count = 0;
    while (count < capacity) {
        size_t left = capacity - count;
        size_t want = left < k_read_buffer_bytes ? left : k_read_buffer_bytes;
        size_t got = machine::fread(l.machine, buffer, 1, want, file);
        if (got == 0) break;
        machine::FarPtr at{uint16_t(segment + count / k_paragraph_bytes), uint16_t(count % k_paragraph_bytes)};
        machine::far_write_block(l.machine, at, buffer, uint16_t(got));
        count += uint32_t(got);
    }
    return int32_t(count);
}

// The driver plays from the header's data pointer and never past the data
// the file really holds.
void prepare_header(Listen& l, machine::FarPtr image, int32_t bytes_read) {
    driver::SoundHeader header = driver::read_sound_header(l.machine, image);
    header.data = machine::far_add(image, driver::k_sound_header_bytes);
    int32_t data_bytes = bytes_read - driver::k_sound_header_bytes;
    if (header.length > data_bytes) header.length = data_bytes;
    int32_t frames = data_bytes;
    if (header.flags & driver::k_flag_stereo) frames /= 2;
    if (header.flags & driver::k_flag_16bit) frames /= 2;
    if (header.frames > frames) header.frames = frames;
    driver::write_sound_header(l.machine, image, header);
}

void silence_voices(Listen& l) {
    send(l, driver::k_fn_stop_voice, 0, 0);
    if (l.stereo_active == 1) send(l, driver::k_fn_stop_voice, 1, 0);
}

// The unit reads samples from the image while it plays, so it is silenced
// before DOS may hand the memory to anything else.
void release_loaded_sound(Listen& l) {
    if (machine::is_null(l.loaded_sound)) return;
    if (l.status().playing()) silence_voices(l);
    machine::dos_free_memory(l.machine, l.loaded_sound.seg);
    l.loaded_sound = machine::FarPtr{};
}

SoundEntry* selected_entry(Listen& l, SoundEntry* top) {
    SoundEntry* entry = top;
    for (int i = 0; i < l.selected_row && entry; ++i) entry = entry->next;
    return entry;
}

}  // namespace

void play_selected(Listen& l, SoundEntry* top) {
    SoundEntry* entry = selected_entry(l, top);
    if (!entry) return;
    if (l.playing_entry && entry != l.loaded_entry) stop_sound(l);

    char path[k_listen_path_bytes];
    std::snprintf(path, sizeof path, "%s%s", l.current_dir, entry->name);

    if (entry == l.loaded_entry && !machine::is_null(l.loaded_sound)) {
        if (start_sound(l, 0, l.loaded_sound)) l.playing_entry = entry;
        update_playing_marker(l, 1);
        return;
    }

    release_loaded_sound(l);
    l.loaded_sound = load_sound(l, path);
    if (!start_sound(l, 0, l.loaded_sound)) {
        l.playing_entry = nullptr;
        return;
    }
    l.playing_entry = entry;
    l.loaded_entry = entry;
    update_playing_marker(l, 1);
}

machine::FarPtr load_sound(Listen& l, const char* path) {
    machine::Stream* file = machine::fopen(l.machine, path, "rb");
    if (!file) {
        report_open_failure(l, path);
        return machine::FarPtr{};
    }
    auto* buffer = static_cast<uint8_t*>(machine::malloc(l.machine, k_read_buffer_bytes));
    if (!buffer) {
        report(l, k_code_no_memory);
        machine::fclose(l.machine, file);
        return machine::FarPtr{};
    }
    uint32_t capacity = 0;
    uint16_t segment = allocate_image(l, machine::filelength(l.machine, file), capacity);
    if (segment == 0) {
        report(l, k_code_no_memory);
        machine::free(l.machine, buffer);
        machine::fclose(l.machine, file);
        return machine::FarPtr{};
    }
    int32_t bytes_read = read_into_image(l, file, buffer, segment, capacity);
    machine::free(l.machine, buffer);
    machine::fclose(l.machine, file);

    machine::FarPtr image{segment, 0};
    prepare_header(l, image, bytes_read);
    return image;
}

int start_sound(Listen& l, int voice, machine::FarPtr image) {
    if (machine::is_null(image)) return 0;
    driver::SoundHeader header = driver::read_sound_header(l.machine, image);
    if (l.status().rate() != header.rate || l.programmed_rate == 0) {
        l.programmed_rate = header.rate;
        int timer = rate_to_timer(l, header.rate);
        if (timer > 0) send(l, driver::k_fn_set_timer, timer, 0);
    }
    if (header.flags & driver::k_flag_stereo) {
        l.stereo_active = 1;
    } else if (l.stereo_active == 1) {
        l.stereo_active = 0;
        send(l, driver::k_fn_voice_control, voice, k_mono_after_stereo);
    }
    driver::driver_set_sound(l.machine, image);
    send(l, driver::k_fn_start_voice, voice, l.loop_count);
    return 1;
}

int rate_to_timer(Listen& l, uint16_t rate_hz) {
    if (rate_hz < driver::k_lowest_timer_rate_hz || rate_hz > driver::k_highest_timer_rate_hz) return -1;
    driver::DriverStatus status = l.status();
    status.set_rate(rate_hz);
    // A factor of 0 would divide by zero: it is taken as 1.
    int32_t factor = status.rate_factor() == 0 ? 1 : status.rate_factor();
    int32_t product = factor * int32_t(rate_hz);
    double x = double(product);
    double t = product > k_slow_range_top ? k_fast_ticks / x - k_fast_offset : k_slow_ticks / x + k_slow_offset;
    return int16_t(int32_t(t + 0.5));
}

void stop_sound(Listen& l) {
    if (!l.playing_entry) return;
    silence_voices(l);
    update_playing_marker(l, 0);
}

void update_playing_marker(Listen& l, int on) {
    SoundEntry* playing = l.playing_entry;
    if (!playing) return;
    SoundEntry* entry = l.window_top;
    int row = 0;
    while (entry && entry != playing && row < k_list_rows - 1) {
        entry = entry->next;
        ++row;
    }
    if (entry == playing)
        put_text(l, k_marker_col, k_first_list_row + row, k_light_red, k_black, on ? k_marker_on : k_marker_off);
    playing->playing = uint8_t(on);
    if (!on) l.playing_entry = nullptr;
}

}  // namespace listen
