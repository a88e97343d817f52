package jp.co.orvex.cldc.io.j2me;

/**
 * The answer of the push port's alarm registration, which the alarm native
 * stores here while it returns the previous alarm time.
 */
final class PushNativeError {
    int error;
}
