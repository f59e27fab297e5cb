// What an unattended run's pictures show, told from the program's own
// rectangles so that a check can judge each picture as a player would: the
// table pane, the entities the table made when it was set up (whatever
// else shows is a leftover), the hands, the wild tile, the clock, the
// stake, the name plates' text, the operation pane's buttons and every
// name of the player list and every silver and level figure with the room
// its text needs, in the face its row is drawn in. Rectangles are
// [left, top, right, bottom] in the picture's pixels; texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>

class CQorvApp;
class CResultDlg;

namespace shot_report {

// The main window's picture; `own_entity_mark` is the engine's last entity
// id once the table was set up.
std::string DescribeMainWindow(CQorvApp& app, uint32_t own_entity_mark);
// The result dialog's picture: its silver figures, its scoring items with
// their factors and its players' rows.
std::string DescribeResultDialog(CResultDlg& dialog);
// What a player acting by the pointer meets now, in screen pixels: the own
// standing tiles with their codes and chow picks, whether a click on one
// throws it, whether the automatic play is on, the start button, the
// clock's seconds, the tool buttons with the tip of the one the pointer
// rests on and the music's state, the claim offers
// and the choice they opened, the chat's text with its input box and face
// button, the rules button, the player list's rows, the answers of the
// see-hand popups up, the result dialog with its scoring items while it
// shows, and how many tiles of each seat's hand lie face up.
std::string DescribePlay(CQorvApp& app);
// The table's cloth alone, as it lies behind everything the table draws, at
// the table pane's size; kNotYet while the table has no cloth to show.
enum class ClothShot { kNotYet, kSaved, kNotSaved };
ClothShot SaveTableCloth(CQorvApp& app, const std::string& path);

}  // namespace shot_report
