package com.vostel.media.core;

/** The MIDI channels, programs and events of a player. */
public final class MediaMIDIController {
    private final int ctl;
    private final MediaControl control;

    private MediaMIDIController(int ctl, MediaControl control) {
        this.ctl = ctl;
        this.control = control;
    }

    /** The controller of the player's type, or null when the type offers none. */
    public static MediaMIDIController of(MediaControl control) {
        int ctl = nGetController(control.getHandler());
        return ctl == 0 ? null : new MediaMIDIController(ctl, control);
    }

    public boolean isBankQuerySupported() {
        return nIsBankQuerySupported(ctl, control.getPlayerId());
    }

    public int getChannelVolume(int channel) {
        return nGetChannelVolume(ctl, control.getPlayerId(), channel);
    }

    public int setChannelVolume(int channel, int volume) {
        return nSetChannelVolume(ctl, control.getPlayerId(), channel, volume);
    }

    public int getProgram(int channel, int[] out) {
        return nGetProgram(ctl, control.getPlayerId(), channel, out);
    }

    public int setProgram(int channel, int bank, int program) {
        return nSetProgram(ctl, control.getPlayerId(), channel, bank, program);
    }

    public int shortMidiEvent(int type, int data1, int data2) {
        return nShortMidiEvent(ctl, control.getPlayerId(), type, data1, data2);
    }

    public int longMidiEvent(byte[] data, int offset, int length) {
        return nLongMidiEvent(ctl, control.getPlayerId(), data, offset, length);
    }

    public int[] getBankList(boolean custom) {
        return nGetBankList(ctl, control.getPlayerId(), custom);
    }

    public int[] getProgramList(int bank) {
        return nGetProgramList(ctl, control.getPlayerId(), bank);
    }

    public String getProgramName(int bank, int program) {
        return nGetProgramName(ctl, control.getPlayerId(), bank, program);
    }

    public String getKeyName(int bank, int program, int key) {
        return nGetKeyName(ctl, control.getPlayerId(), bank, program, key);
    }

    private static native boolean nIsBankQuerySupported(int ctl, int id);

    private static native int nGetChannelVolume(int ctl, int id, int channel);

    private static native int nSetChannelVolume(int ctl, int id, int channel, int volume);

    private static native int nGetProgram(int ctl, int id, int channel, int[] out);

    private static native int nSetProgram(int ctl, int id, int channel, int bank, int program);

    private static native int nShortMidiEvent(int ctl, int id, int type, int data1, int data2);

    private static native int nLongMidiEvent(int ctl, int id, byte[] data, int offset, int length);

    private static native int[] nGetBankList(int ctl, int id, boolean custom);

    private static native int[] nGetProgramList(int ctl, int id, int bank);

    private static native String nGetProgramName(int ctl, int id, int bank, int program);

    private static native String nGetKeyName(int ctl, int id, int bank, int program, int key);

    private static native int nGetController(int handler);
}
