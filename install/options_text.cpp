// The driver option text: a fixed 27-character template filled in place.
#include "install/install.h"

namespace install {

void fill_driver_options(Install& in) {
    char* text = in.state.driver_options;
    const InstallOptions& o = in.state.options;
    text[3] = char('0' + o.port);
    text[8] = char('0' + o.irq);
    text[16] = char('0' + o.voices);
    // The template has blanks there; writing them again keeps a second
    // fill right after the options changed.
    bool pitch_off = o.pitch[0] == 'N';
    text[18] = pitch_off ? 'N' : ' ';
    text[19] = pitch_off ? 'O' : ' ';
    text[25] = '\r';
    text[26] = '\n';
}

}  // namespace install
