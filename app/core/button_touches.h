// Every button of the program passes its touches on: after its own handling
// each touch step goes to the button's next responder too and is printed
// ("UIButton touchesBegan", ...), so that the view behind a button also
// sees touches that start on it.
#pragma once

namespace quorin {

// Installs the forwarding for every button (again: replaces it).
void installButtonTouchForwarding();

}  // namespace quorin
