"""Writes a one-track MIDI file of notes 0.6 s long (120 bpm) for one General MIDI program.
   write_midi.py OUT.mid PROGRAM NOTE,NOTE,..."""
import struct, sys
def vlq(n):
    b=[n&0x7f]; n>>=7
    while n: b.insert(0,(n&0x7f)|0x80); n>>=7
    return bytes(b)
def midi(path, program, notes, dur_ticks=288, tpq=480):
    ev=bytes([0x00,0xC0,program])
    for n in notes:
        ev+=vlq(0)+bytes([0x90,n,90])+vlq(dur_ticks)+bytes([0x80,n,0])
    ev+=vlq(0)+b'\xff\x2f\x00'
    trk=b'MTrk'+struct.pack('>I',len(ev))+ev
    hdr=b'MThd'+struct.pack('>IHHH',6,0,1,tpq)
    open(path,'wb').write(hdr+trk)
midi(sys.argv[1], int(sys.argv[2]), [int(x) for x in sys.argv[3].split(',')], 576)
