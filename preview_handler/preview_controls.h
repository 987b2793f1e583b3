// The pane's window class and control identifiers: the pane makes them, the
// tests find them.
#pragma once

// The control identifiers, for the tests that drive the pane.
enum PreviewControl : int {
    kPreviewTitleId = 101,
    kPreviewDetailsId = 102,
    kPreviewMessageId = 103,
    kPreviewPlayId = 104,
    kPreviewPositionBarId = 105,
    kPreviewTimeId = 106,
    kPreviewNoticeId = 107,
};

// The window class of the pane, for the tests that find it.
constexpr wchar_t kPreviewPaneClass[] = L"TralmoPreviewPane";
