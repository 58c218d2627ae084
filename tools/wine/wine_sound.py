"""What Wine plays, captured: an ALSA configuration for a program's own HOME."""


def asound_config(audio_path):
    """Wine's ALSA output into a file: the default device writes what it is
    given, raw, and plays it nowhere."""
    return ("pcm.!default {\n  type file\n  slave.pcm \"null\"\n"
            f"  file \"{audio_path}\"\n  format \"raw\"\n}}\n")
