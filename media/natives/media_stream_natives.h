// The natives of the stream classes and the custom-source factories:
// MediaStream (media read through a stream type of the port),
// MediaStreamControl (a media type's stream table), MediaStreamType (the
// port's stream types) and CustomSourcePlayerFactory and DataSinkFactory
// (the port's custom sources and sinks).
//
// A stream-type value is the checked word of a MediaStreamType record; 0 is
// none. The port of this system offers no stream type, source or sink and
// no built-in media type has a stream table, so these natives meet empty
// lists; their shapes and results hold for any port. A MediaStream carries
// MediaBuffer's four fields and is released like a buffer once its stream
// is closed:
//
//   MediaStream: | mediaType I | extraDataID I | data [B | lockCount I |
//                | streamID I | streamControlID I |
#pragma once

#include <cstdint>

// The short text query: a buffer of 64 units, asked once more with the
// answered size when the text is longer. Sets the native's result: a
// String of the last answer, "" for 0 when `emptyForZero`, else null for an
// answer of 0 or below (or no memory).
void mediaNatives_returnShortText(int32_t (*query)(int32_t id, char16_t* buffer, int32_t capacity),
                                  int32_t id, bool emptyForZero);

extern "C" {
void Java_com_vostel_media_core_MediaStream_nInit();
void Java_com_vostel_media_core_MediaStream_finalize();
void Java_com_vostel_media_core_MediaStream_nOpen();
void Java_com_vostel_media_core_MediaStream_nQuery();
void Java_com_vostel_media_core_MediaStream_nGetText3();
void Java_com_vostel_media_core_MediaStream_nGetText4();
void Java_com_vostel_media_core_MediaStream_nClose();
void Java_com_vostel_media_core_MediaStream_nStreamOp0();
void Java_com_vostel_media_core_MediaStream_nStreamOp1();

void Java_com_vostel_media_core_MediaStreamControl_nIsSupported();
void Java_com_vostel_media_core_MediaStreamControl_nSet();

void Java_com_vostel_media_core_MediaStreamType_nGetCount();
void Java_com_vostel_media_core_MediaStreamType_nGet();
void Java_com_vostel_media_core_MediaStreamType_nGetName();

void Java_com_vostel_media_CustomSourcePlayerFactory_nGetCount();
void Java_com_vostel_media_CustomSourcePlayerFactory_nGetScheme();
void Java_com_vostel_media_CustomSourcePlayerFactory_nGetCreator();
void Java_com_vostel_media_DataSinkFactory_nGetCount();
void Java_com_vostel_media_DataSinkFactory_nGetScheme();
void Java_com_vostel_media_DataSinkFactory_nGetCreator();
}
