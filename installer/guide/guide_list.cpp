// Topic 3: the installation guides named in mainmenu.txt.
#include "installer/guide/guide_viewer.h"
#include "installer/shell/topics.h"
#include "installer/ui/line_list_screen.h"

namespace parvoset {
namespace {

// Passes the whole line on, not just a path, because GuideViewer takes both the title label and
// the guide's path from fixed columns of it.
void ViewEntry(const LineList& list, int entry) { GuideViewer(list.Entry(entry)); }

constexpr TopicListScreen kGuideListScreen = {
    "mainmenu.txt",
    "Driver Installation Guide",
    22,
    "Cannot Open MAINMENU.TXT !",
    "MAINMENU.TXT is Empty !",
    ViewEntry,
};

}  // namespace

void GuideList() { RunTopicList(kGuideListScreen); }

}  // namespace parvoset
