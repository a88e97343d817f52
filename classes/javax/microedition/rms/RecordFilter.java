package javax.microedition.rms;

/**
 * Chooses the records of an enumeration.
 */
public interface RecordFilter {
    /** True when the record belongs to the enumeration. */
    boolean matches(byte[] candidate);
}
