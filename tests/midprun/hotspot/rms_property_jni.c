/* HotSpot's side of the record store's property lookup: the system
 * property of the name (the programs set "MIDlet-Vendor" and
 * "MIDlet-Name"). */
#include <jni.h>

JNIEXPORT jstring JNICALL Java_javax_microedition_rms_RecordStore_nativeGetProperty(JNIEnv* env, jclass cls,
                                                                                     jstring name) {
  (void)cls;
  jclass system = (*env)->FindClass(env, "java/lang/System");
  if (system == NULL) return NULL;
  jmethodID get = (*env)->GetStaticMethodID(env, system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
  if (get == NULL) return NULL;
  return (jstring)(*env)->CallStaticObjectMethod(env, system, get, name);
}
