/*
 * Builds the list of sound files in a directory as a doubly linked chain of heap entries. A scan
 * silences the driver, frees the old chain, turns each DOS search result into an entry, then
 * prunes and sorts what it found. A size of 0 marks an entry for removal, whether the file is
 * empty or its header was refused. The Listen record holds pointers into the chain (list head,
 * window top, loaded and playing entry), so code that frees entries must also move or clear these.
 */
#include <cstdio>
#include <cstring>

#include "listen/listen.h"

namespace listen {

namespace {

constexpr const char* k_sound_pattern = "*.qv?";
constexpr int k_search_attributes = 0;  // ordinary files only

// Totals may pass 2 GB on a big enough disk; keep DOS's wrap-around, not
// undefined behaviour.
int32_t add_wrapping(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

void fill_entry(Listen& l, SoundEntry* e, const machine::FindData& found) {
    e->next = nullptr;
    e->prev = nullptr;
    e->playing = 0;
    std::memcpy(e->name, found.name, sizeof e->name);
    e->name[sizeof e->name - 1] = 0;
    e->size = int32_t(found.size);
    if (l.info_view) {
        char path[k_listen_path_bytes];
        std::snprintf(path, sizeof path, "%s%s", l.current_dir, e->name);
        // Size 0 is the mark by which prune_empty_entries later drops this entry.
        if (!read_header_info(l, path, e)) e->size = 0;
    } else {
        e->rate = 0;
    }
    // Added after the size may have been set to 0, so a refused file adds nothing to the total. It
    // is still counted in file_count, which pruning puts right.
    l.total_bytes = add_wrapping(l.total_bytes, e->size);
    ++l.file_count;
}

void report_no_memory(Listen& l) { l.error_shown = int16_t(show_status(l, k_code_no_memory)); }

// The links and the playing mark stay with the node; only the file's data moves. A pointer to an
// entry therefore means another file after a swap.
void swap_contents(SoundEntry* a, SoundEntry* b) {
    char name[k_name_bytes];
    std::memcpy(name, a->name, sizeof name);
    std::memcpy(a->name, b->name, sizeof name);
    std::memcpy(b->name, name, sizeof name);
    int32_t size = a->size;
    a->size = b->size;
    b->size = size;
    uint16_t rate = a->rate;
    a->rate = b->rate;
    b->rate = rate;
    uint8_t flags = a->type_flags;
    a->type_flags = b->type_flags;
    b->type_flags = flags;
}

void write_totals_line(Listen& l) {
    char line[64];
    std::snprintf(line, sizeof line, " %3d sound files, %9ld total bytes", l.file_count, long(l.total_bytes));
    put_text(l, 16, 19, k_light_cyan, k_black, line);
}

// The window after a prune took its first entry and everything below it: it
// is placed as End would place it, ending with the last entry left.
SoundEntry* window_ending_with(SoundEntry* last) {
    SoundEntry* top = last;
    // Counting last itself, the window spans k_list_rows entries, or fewer when the head is
    // reached first.
    for (int i = 0; i < k_list_rows - 1 && top->prev; ++i) top = top->prev;
    return top;
}

// The driver plays from the loaded image, which the next load frees: a
// sound whose entry is to go is silenced first, while the window still
// shows the row its marker stands on.
void stop_sound_of_empty_entry(Listen& l, SoundEntry* head) {
    for (SoundEntry* e = head; e; e = e->next)
        if (e == l.playing_entry && e->size == 0) stop_sound(l);
}

}  // namespace

// The memory comes zeroed, so type_flags is 0 when no header is read. Gives null when the heap is
// full.
SoundEntry* allocate_entry(Listen& l) {
    return static_cast<SoundEntry*>(machine::calloc(l.machine, 1, sizeof(SoundEntry)));
}

// Gives a pointer into path, not a copy: "C:\SND\A.QVX" gives "A.QVX", and a path ending in a
// backslash gives an empty string.
const char* file_name_of(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == ':') name = p + 1;
    return name;
}

SoundEntry* scan_directory(Listen& l, const char* dir) {
    // The sound must stop before free_catalogue releases its entry and clears playing_entry.
    stop_sound(l);
    free_catalogue(l, l.list_head);

    char copy[k_dir_bytes];
    std::snprintf(copy, sizeof copy, "%s", dir);  // dir may be current_dir itself
    std::memcpy(l.current_dir, copy, sizeof copy);
    char pattern[k_dir_bytes + 8];
    // Directory and pattern are joined with nothing between them, so dir must bring its own
    // trailing backslash.
    std::snprintf(pattern, sizeof pattern, "%s%s", l.current_dir, k_sound_pattern);
    show_directory(l, l.current_dir);

    machine::FindData found;
    if (!machine::dos_find_first(l.machine, pattern, k_search_attributes, found)) {
        l.error_shown = int16_t(show_status(l, k_code_no_files));
        return nullptr;
    }

    SoundEntry* first = allocate_entry(l);
    if (!first) {
        report_no_memory(l);
    } else {
        fill_entry(l, first, found);
        // A header that could not be read keeps its message in view.
        if (l.info_view && l.error_shown == 0) show_status(l, k_code_wait);
        SoundEntry* last = first;
        // A file that cannot be opened sets error_shown and ends the scan, but the entries read
        // before it are kept. A file of the wrong kind sets no error, so the scan goes on. An
        // error_shown already set on arrival here leaves just the first file.
        while (l.error_shown == 0) {
            if (!machine::dos_find_next(l.machine, found)) break;
            SoundEntry* e = allocate_entry(l);
            if (!e) {
                report_no_memory(l);
                break;
            }
            fill_entry(l, e, found);
            e->prev = last;
            last->next = e;
            last = e;
        }
    }

    // list_head and window_top are still null after free_catalogue, so pruning here has no window
    // to move. It writes the totals line itself, which is why the next line does so only without a
    // first entry.
    SoundEntry* remaining = first ? prune_empty_entries(l, first) : nullptr;
    if (!first) write_totals_line(l);
    l.list_head = sort_catalogue(remaining);
    if (l.error_shown == 0 && l.info_view) show_status(l, k_code_blank);
    return l.list_head;
}

int read_header_info(Listen& l, const char* path, SoundEntry* entry) {
    int handle = machine::dos_open(l.machine, path, machine::k_open_read);
    if (handle < 0) {
        // A critical error noted by the disk handler is reported in place of the general "cannot
        // open" message.
        if (l.critical_error) l.error_shown = int16_t(show_status(l, l.critical_error));
        else l.error_shown = int16_t(show_status(l, k_code_cannot_open, file_name_of(path)));
        return 0;
    }
    // A file shorter than its header reads the bytes it lacks as 0.
    uint8_t header[driver::k_sound_header_bytes] = {};
    machine::dos_read(l.machine, handle, header, sizeof header);
    machine::dos_close(l.machine, handle);
    if (header[0] != driver::k_sound_kind) return 0;
    entry->type_flags = header[1];
    // The low byte comes first: 0x40 then 0x1F gives 0x1F40, a rate of 8000.
    entry->rate = uint16_t(header[2] | (header[3] << 8));
    return 1;
}

// Compares up to the first name's dot, so A.QV1 and A.QV2 rank as equal and keep their order.
// "AB.QVX" comes after "A.QVX", because 'B' is greater than '.'. Bytes are compared as signed,
// which puts characters from 0x80 up before the ASCII ones.
bool names_after(const SoundEntry* first, const SoundEntry* second) {
    for (int i = 0; i < k_name_bytes; ++i) {
        if (first->name[i] == '.') return false;
        auto a = int8_t(first->name[i]);
        auto b = int8_t(second->name[i]);
        if (a != b) return a > b;
        if (a == 0) return false;  // the same name, without a dot
    }
    return false;
}

// A bubble sort: each pass carries the last name to end, which then moves back one. C, A, B
// becomes A, B, C in the first pass, and the second finds nothing to exchange and stops. As
// contents move and nodes do not, the head stays the same node.
SoundEntry* sort_catalogue(SoundEntry* head) {
    if (!head || !head->next) return head;
    SoundEntry* end = head;
    while (end->next) end = end->next;
    bool exchanged = true;
    while (exchanged && end != head) {
        exchanged = false;
        for (SoundEntry* e = head; e != end; e = e->next) {
            if (names_after(e, e->next)) {
                swap_contents(e, e->next);
                exchanged = true;
            }
        }
        end = end->prev;
    }
    return head;
}

// The given head may itself be freed, so the caller must go on with the returned one, which is
// null when nothing is left.
SoundEntry* prune_empty_entries(Listen& l, SoundEntry* head) {
    stop_sound_of_empty_entry(l, head);
    SoundEntry* first_kept = nullptr;
    SoundEntry* last_kept = nullptr;
    bool window_removed = false;
    for (SoundEntry* e = head; e;) {
        SoundEntry* next = e->next;
        if (e->size != 0) {
            if (!first_kept) first_kept = e;
            last_kept = e;
            e = next;
            continue;
        }
        --l.file_count;
        // When several entries go in a row, the pointer steps on with each of them and ends at the
        // first one kept, or null.
        if (e == l.list_head) l.list_head = next;
        if (e == l.window_top) {
            l.window_top = next;
            window_removed = true;
        }
        if (e == l.loaded_entry) l.loaded_entry = nullptr;
        if (e == l.playing_entry) l.playing_entry = nullptr;
        if (e->prev) e->prev->next = next;
        if (next) next->prev = e->prev;
        machine::free(l.machine, e);
        e = next;
    }
    // Needed only when nothing was left from the window's top downwards; otherwise window_top
    // already stands on the next kept entry.
    if (window_removed && !l.window_top && last_kept) l.window_top = window_ending_with(last_kept);
    write_totals_line(l);
    return first_kept;
}

void free_catalogue(Listen& l, SoundEntry* head) {
    for (SoundEntry* e = head; e;) {
        // Read before the free, as the entry's link is gone afterwards.
        SoundEntry* next = e->next;
        machine::free(l.machine, e);
        e = next;
    }
    l.total_bytes = 0;
    l.file_count = 0;
    // Cleared even when head is null, so that no pointer to a freed entry outlives the chain.
    l.window_top = nullptr;
    l.list_head = nullptr;
    l.loaded_entry = nullptr;
    l.playing_entry = nullptr;
    clear_list_rows(l);
}

}  // namespace listen
