package com.vostel.media.core;

/** Whether the platform plays a media type. */
public final class MediaProfile {
    private MediaProfile() {
    }

    public static boolean isSupportedType(int mediaType) {
        return nativeIsSupportedType(mediaType) != 0;
    }

    private static native int nativeIsSupportedType(int mediaType);
}
