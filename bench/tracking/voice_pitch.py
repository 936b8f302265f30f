"""The pitch of a rendered voice in each note's steady part (0.2 to 0.5 s into each 0.6 s note),
   in cents from the expected note: a windowed DFT scanned around it, 5 cents then 1 cent apart.
   voice_pitch.py VOICE.wav NOTE,NOTE,... SEMITONES,SEMITONES,... [DELAY_SECONDS]"""
import struct, sys, math
def readwav(path):
    d=open(path,'rb').read()
    pos=12; fmt=None; data=None
    while pos < len(d):
        cid=d[pos:pos+4]; size=struct.unpack('<I',d[pos+4:pos+8])[0]
        body=d[pos+8:pos+8+size]
        if cid==b'fmt ': fmt=struct.unpack('<HHIIHH',body[:16])
        if cid==b'data': data=body
        pos+=8+size+(size&1)
    tag,ch,rate,_,_,bits=fmt
    n=len(data)//(bits//8)
    if tag==3 or bits==32: vals=struct.unpack('<%df'%n,data)
    else: vals=[v/32768 for v in struct.unpack('<%dh'%n,data)]
    mono=[sum(vals[i:i+ch])/ch for i in range(0,len(vals),ch)]
    return rate, mono
def strength(x, rate, f):
    w=2*math.pi*f/rate; c=0; s=0
    N=len(x)
    for i,v in enumerate(x):
        h=0.5-0.5*math.cos(2*math.pi*i/N)
        c+=v*h*math.cos(w*i); s+=v*h*math.sin(w*i)
    return c*c+s*s
rate, x = readwav(sys.argv[1])
notes=[int(v) for v in sys.argv[2].split(',')]
semis=[int(v) for v in sys.argv[3].split(',')]
offset=float(sys.argv[4]) if len(sys.argv)>4 else 0.0
dur=0.6
for k,(n,s) in enumerate(zip(notes,semis)):
    exp=440*2**((n+s-69)/12)
    a=int((k*dur+0.2+offset)*rate); b=int((k*dur+0.5+offset)*rate)
    seg=x[a:b:2]; r=rate/2
    best=None
    for c in range(-150,151,5):
        f=exp*2**(c/1200); p=strength(seg,r,f)
        if best is None or p>best[1]: best=(c,p)
    c0=best[0]; best=None
    for c in range(c0-5,c0+6):
        f=exp*2**(c/1200); p=strength(seg,r,f)
        if best is None or p>best[1]: best=(c,p)
    print(f"note {n} +{s}: expected {exp:.1f} Hz, voice at {best[0]:+d} cents")
