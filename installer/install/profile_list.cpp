// Topic 2: the list of network environments from install.doc.
#include "installer/install/install_profile.h"
#include "installer/shell/topics.h"
#include "installer/ui/line_list_screen.h"
#include "installer/ui/screen_toolkit.h"

namespace parvoset {
namespace {

void InstallEntry(const LineList&, int entry) {
  InstallProfile(entry);
  // The query box is wider than the list box; its edges would stay behind.
  FillCells(4, 0, 20, 80, kShade, kAttrBackground);
}

constexpr TopicListScreen kProfileListScreen = {
    "install.doc",
    "Driver Profile Generator",
    23,
    "Cannot Open INSTALL.DOC !",
    "INSTALL.DOC is Empty !",
    InstallEntry,
};

}  // namespace

void ProfileList() { RunTopicList(kProfileListScreen); }

}  // namespace parvoset
