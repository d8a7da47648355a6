import subprocess


def test_version(ferl_bin):
    out = subprocess.run([ferl_bin, "-V"], capture_output=True, text=True)
    assert out.returncode == 0
    assert out.stdout == "ferl 3.1c\n"
