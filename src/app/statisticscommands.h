#pragma once

class TFrm_Main;

// The four statistics screens of "统计分析", each a child window of the main window.
void installStatisticsCommands(TFrm_Main &main);
