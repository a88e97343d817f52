// The natives of the controller classes: one getter per class, handing Java
// the controller record of a media type as a controller value (the checked
// word of its address; 0: the type offers none), and operation natives that
// forward a player id and their arguments to one operation of that record.
//
// Tempo is offered only with Speed, Frame only with Video. A non-zero
// controller value is trusted, as handler values are; the natives that
// answer for a missing record say so.
#pragma once

extern "C" {
void Java_com_vostel_media_core_MediaVolumeController_nGetController();
void Java_com_vostel_media_core_MediaEventController_nGetController();
void Java_com_vostel_media_core_MediaUserController_nGetController();
void Java_com_vostel_media_core_MediaMultiController_nGetController();
void Java_com_vostel_media_core_MediaTempoController_nGetController();
void Java_com_vostel_media_core_MediaSpeedController_nGetController();
void Java_com_vostel_media_core_MediaStopController_nGetController();
void Java_com_vostel_media_core_MediaPitchController_nGetController();
void Java_com_vostel_media_core_MediaMetaDataController_nGetController();
void Java_com_vostel_media_core_MediaMIDIController_nGetController();
void Java_com_vostel_media_core_MediaSyncController_nGetController();
void Java_com_vostel_media_core_MediaVideoController_nGetController();
void Java_com_vostel_media_core_MediaFrameController_nGetController();
void Java_com_vostel_media_core_MediaSnapshotController_nGetController();
void Java_com_vostel_media_core_MediaRecordController_nGetController();

void Java_com_vostel_media_core_MediaVolumeController_nSetVolume();
void Java_com_vostel_media_core_MediaVolumeController_nGetVolume();
void Java_com_vostel_media_core_MediaSpeedController_nSetRate();
void Java_com_vostel_media_core_MediaSpeedController_nGetRate();
void Java_com_vostel_media_core_MediaSpeedController_nGetMinRate();
void Java_com_vostel_media_core_MediaSpeedController_nGetMaxRate();
void Java_com_vostel_media_core_MediaTempoController_nSetTempo();
void Java_com_vostel_media_core_MediaTempoController_nGetTempo();
void Java_com_vostel_media_core_MediaStopController_nSetStopTime();
void Java_com_vostel_media_core_MediaStopController_nGetStopTime();
void Java_com_vostel_media_core_MediaPitchController_nSetPitch();
void Java_com_vostel_media_core_MediaPitchController_nGetPitch();
void Java_com_vostel_media_core_MediaPitchController_nGetMinPitch();
void Java_com_vostel_media_core_MediaPitchController_nGetMaxPitch();
void Java_com_vostel_media_core_MediaMetaDataController_nGetKeyCount();
void Java_com_vostel_media_core_MediaMetaDataController_nGetKey();
void Java_com_vostel_media_core_MediaMetaDataController_nGetKeyValue();
void Java_com_vostel_media_core_MediaToneSeqController_nPlayNote();
}
