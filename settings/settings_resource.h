// The identifiers of the settings window's resources and controls, shared by
// the resource script, the program and its tests.
#pragma once

#define IDI_TRALMO 1
#define IDD_SETTINGS 100

#define IDC_SAMPLE_RATE 1001
#define IDC_SAMPLE_RATE_RANGE 1002
#define IDC_MONO 1003
#define IDC_EIGHT_BIT 1004
#define IDC_QUALITY 1005
#define IDC_VOICES 1006
#define IDC_VOICES_SPIN 1007
#define IDC_VOICES_RANGE 1008
#define IDC_VOLUME 1009
#define IDC_VOLUME_SPIN 1010
#define IDC_VOLUME_RANGE 1011
#define IDC_LOOPED 1012
#define IDC_MEASURE_LENGTH 1013
#define IDC_BUFFER_SIZE 1014
#define IDC_BUFFER_SIZE_RANGE 1015
#define IDC_CORRECTION_NOTE 1016
#define IDC_RESTORE_DEFAULTS 1017
#define IDC_APPLY 1018
#define IDC_APPLIES_LATER 1019
